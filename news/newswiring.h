// Registers what the application core, the browser and the NNTP connection
// reach of the news layer.
#pragma once

void RegisterNewsLayer();

class INntpNewsHost;
// The connection's host until the news window registers its own: it knows
// only the servers' last check times.
INntpNewsHost& NewsServerCheckHost();
