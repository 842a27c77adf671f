// The one question asked at start-up: trace every pixel, or on a 2*2 basis.
#pragma once

enum class RenderAnswer { kYes, kNo, kCancel };

// The box's caption and text, the same on every platform.
inline constexpr char kRenderQuestionCaption[] = "Render resolution";
inline constexpr char kRenderQuestionText[] = "Do you want 1*1 rendering?\n(No for 2*2)";

// Shows the modal Yes/No/Cancel box; closing it counts as Cancel. A box
// that cannot be shown says so on stderr and counts as Cancel.
RenderAnswer askRenderResolution();
