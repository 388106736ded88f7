// Connects the accounts to the content filter: the filter reads the logged-in
// user's screening fields, the login rebuilds its lists, and its list files
// decode old texts in the users file's reversible form.
#pragma once

class CLogin;

// Registers the current user of the login with the program's content filter
// and gives the login the filter's lists to rebuild.
void ConnectContentFilter(CLogin& login);
// Undoes ConnectContentFilter (the login is going away).
void DisconnectContentFilter(CLogin& login);
