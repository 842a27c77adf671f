#pragma once

// Singly linked list of borrowed object pointers. The list owns its nodes,
// never the items. Nodes are allocated only when an item is added, so
// walking the list during a frame allocates nothing.
template <class T>
class ObjectList {
 public:
  struct Node {
    T* item;
    Node* next;
  };

  Node* head = nullptr;

  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() {
    while (head) {
      Node* next = head->next;
      delete head;
      head = next;
    }
  }

  // Adds item after the last node (the same item may be listed twice).
  void append(T* item) {
    Node* node = new Node{item, nullptr};
    if (!head) {
      head = node;
      return;
    }
    Node* last = head;
    while (last->next) last = last->next;
    last->next = node;
  }

  // Unlinks and releases the first node holding item; false when none does.
  bool remove(const T* item) {
    Node** link = &head;
    while (*link && (*link)->item != item) link = &(*link)->next;
    if (!*link) return false;
    Node* found = *link;
    *link = found->next;
    delete found;
    return true;
  }
};
