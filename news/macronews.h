// Registers the newsroom macro command.
#pragma once

void RegisterNewsMacroCommands();
