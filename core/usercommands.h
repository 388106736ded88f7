// The main frame's Set Up commands for the accounts and the private rating
// list.
#pragma once

// Registers their command target (once).
void RegisterUserCommands();
