// Faults tests inject into the platform's file layer, to see that the program
// reports them and loses nothing. Nothing is injected unless a test asks.
#pragma once

// Every CFile::Write to a file whose name ends with the text fails as a full
// disk does; null or empty stops it.
void SetFileWriteFault(const char* pszNameEnding);

// The first sync of a file the safe writer writes whose name ends with the
// text fails as a disk error does (the system tells such an error once);
// null or empty stops it.
void SetFileSyncFault(const char* pszNameEnding);
