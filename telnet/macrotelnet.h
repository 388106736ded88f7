// Registers the Telnet site macro command.
#pragma once

void RegisterTelnetMacroCommands();
