// For tests: the settings store moves to another file and forgets what it
// had read, so each test starts from its own store.
#pragma once

void SetRegistryFile(const char* path);
