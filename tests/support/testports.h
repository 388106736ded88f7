// For the tests only: connections to a well-known port (21, 110, 119, ...)
// go to another port instead, so real servers started by a test on a free
// loopback port can answer clients whose port is fixed. The program never
// sets a mapping.
#pragma once

// Connections to wPort go to wMappedPort from now on; 0 removes the mapping.
void SetTestPortMap(unsigned short wPort, unsigned short wMappedPort);
void ClearTestPortMaps();
