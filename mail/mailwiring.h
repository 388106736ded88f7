// What the application core reaches of the mail code: the mailbox list is
// loaded at start-up and saved at exit, gives the directory manager the
// user's mailbox directory, and is asked when a user account goes.
#pragma once
#include "mail/mailboxes.h"

void RegisterMailLayer();
