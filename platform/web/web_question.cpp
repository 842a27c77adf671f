/*
 * Builds a modal question from page elements and returns at once; the answer arrives later through
 * a C function pointer. Button clicks and the Enter and Escape keys all end in one function, which
 * removes the key listener and the dialog before it calls back, so a later key press cannot answer
 * again. The key listener runs in the capture phase and stops the keys it uses from travelling
 * further.
 */
#include "platform/web/web_question.h"

#include <emscripten/emscripten.h>

// Buttons in the desktop box's order; each answers with its index, as
// RenderAnswer counts them.
EM_JS(void, pageAsk, (const char* caption, const char* text, RenderAnswerCallback answered,
                      void* user), {
  const dialog = document.createElement('div');
  dialog.className = 'question';
  dialog.setAttribute('role', 'dialog');
  dialog.setAttribute('aria-modal', 'true');
  const title = document.createElement('div');
  title.className = 'caption';
  title.textContent = UTF8ToString(caption);
  const message = document.createElement('p');
  message.textContent = UTF8ToString(text);
  const buttons = document.createElement('div');
  buttons.className = 'buttons';
  dialog.append(title, message, buttons);
  const answer = (index) => {
    window.removeEventListener('keydown', onKey, true);
    dialog.remove();
    wasmTable.get(answered)(index, user);
  };
  const onKey = (event) => {
    // Enter on a focused button presses that button.
    if (event.key === 'Enter' && dialog.contains(document.activeElement)) return;
    if (event.key === 'Enter') answer(0);
    else if (event.key === 'Escape') answer(2);
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
  ['Yes', 'No', 'Cancel'].forEach((label, index) => {
    const button = document.createElement('button');
    button.textContent = label;
    button.addEventListener('click', () => answer(index));
    buttons.append(button);
  });
  window.addEventListener('keydown', onKey, true);
  document.body.append(dialog);
  buttons.firstChild.focus();
  window.lumvora.state = 'question';
});

// The script passes bare indexes, 0 for Yes, 1 for No and 2 for Cancel, so reordering the enum
// must break the build.
static_assert(static_cast<int>(RenderAnswer::kYes) == 0 && static_cast<int>(RenderAnswer::kNo) == 1 &&
              static_cast<int>(RenderAnswer::kCancel) == 2);

// Returns before any answer exists, so whatever `user` points to has to outlive this call.
void askRenderResolutionInPage(RenderAnswerCallback answered, void* user) {
  pageAsk(kRenderQuestionCaption, kRenderQuestionText, answered, user);
}
