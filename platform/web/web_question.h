// The start-up question as a dialog on the page: the same caption, text
// and Yes/No/Cancel buttons as the desktop's message box (Enter answers
// Yes, Escape Cancel). The page cannot wait for it, so the answer comes
// back through `answered`, called from the click itself: the one moment a
// browser lets the page start sound.
#pragma once

#include "platform/startup_question.h"

using RenderAnswerCallback = void (*)(RenderAnswer answer, void* user);

void askRenderResolutionInPage(RenderAnswerCallback answered, void* user);
