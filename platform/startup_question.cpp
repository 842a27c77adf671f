/*
 * Asks one question in a modal SDL message box and maps the id of the pressed button to a
 * RenderAnswer.
 */
#include "platform/startup_question.h"

#include <SDL.h>

#include <cstdio>

RenderAnswer askRenderResolution() {
  // The second value of each entry is the id that comes back in `pressed`; the switch below relies
  // on 0, 1 and 2.
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"},
      {0, 1, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"},
  };
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // No parent window is needed, so the question can come before any window exists.
  box.window = nullptr;
  box.title = kRenderQuestionCaption;
  box.message = kRenderQuestionText;
  box.numbuttons = 3;
  box.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "lumvora: cannot ask the start-up question (%s); answer it with --1x1 or --2x2\n",
                 SDL_GetError());
    return RenderAnswer::kCancel;
  }
  switch (pressed) {
    case 0: return RenderAnswer::kYes;
    case 1: return RenderAnswer::kNo;
    default: return RenderAnswer::kCancel;  // Cancel, or the box was closed
  }
}
