// The one question asked at start-up: trace every pixel, or on a 2*2 basis.
#pragma once

enum class RenderAnswer { kYes, kNo, kCancel };

// Shows the modal Yes/No/Cancel box; closing it counts as Cancel. A box
// that cannot be shown says so on stderr and counts as Cancel.
RenderAnswer askRenderResolution();
