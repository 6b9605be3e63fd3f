/*
 * Sets and clears environment variables through the POSIX calls, replacing any existing value.
 */
#include "support/env.h"

#include <cstdlib>

void SetEnv(const char* name, const std::filesystem::path& value) { ::setenv(name, value.c_str(), 1); }

void UnsetEnv(const char* name) { ::unsetenv(name); }
