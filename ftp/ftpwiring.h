// The FTP layer's registration: its window's classes, the ftp addresses of
// pages and the FTP site macro command. Start-up calls it once.
#pragma once

void RegisterFtpLayer();
