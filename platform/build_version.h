// The version the programs report: the project's, and `git describe` of
// the checkout it was built from (empty outside one). Written by the build.
#pragma once

extern const char kProjectVersion[];
extern const char kGitDescription[];
