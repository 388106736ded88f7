// The options the release build gives jemalloc: its blocks in large pages
// (the kernel gives them only where asked). A page's elements and a mail
// store's headers, made by the hundred thousand, otherwise take a fault for
// every 4 KB of them, on the first run and again on every run after it.
// One arena for every thread: the program works on one thread, and an arena
// for each of Qt's own (its X event reader, the session bus) cost each its
// own fresh 2 MB page, zeroed at start, for the few bytes they use.
#pragma once
#define VELNARO_JEMALLOC_OPTIONS "thp:always,narenas:1"
