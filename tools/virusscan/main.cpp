// velnaro-scan: the virus scanner Velnaro starts on every file that arrives.
// It takes the command line of the scanner Velnaro was built for:
//
//   velnaro-scan [clamscan options] /all /nomem /noexpire /report V.rpt FILE...
//
// runs ClamAV's clamscan ($VELNARO_CLAMSCAN, else "clamscan" on the path)
// once on every FILE (the words after the report's name) with the options
// given before the first "/" switch (a signature database, for instance),
// and writes the report: clamscan's output, then the summary line
// "Possibly Infected: N", which counts the infected files and ends the
// report. The report is written whole under a temporary name and then
// renamed, so it is never read half done. When clamscan cannot be run or fails, no report is written and the
// exit code is 2: the file counts as not checked; 3 says why in particular:
// clamscan has no virus database to check with (freshclam fetches one).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int RunClamscan(const std::vector<std::string>& options, const std::vector<std::string>& files, std::string& output)
{
    const char* program = std::getenv("VELNARO_CLAMSCAN");
    if (!program || !*program)
        program = "clamscan";
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.begin(), options.end());
    // A name that begins with "-" is a file name, never an option.
    for (const std::string& file : files)
        args.push_back(file.empty() || file[0] != '-' ? file : "./" + file);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What clamscan says when it finds no signatures to load: none installed
// in its database directory, or a database path that does not exist.
bool LacksDatabase(const std::string& output)
{
    return output.find("No supported database files found") != std::string::npos ||
           output.find("cl_load(): No such file or directory") != std::string::npos;
}

// The count of clamscan's own summary, its last line that begins with
// "Infected files: ". The lines before it name the files, and a name may hold
// anything, line breaks and the summary's words too; the summary comes after
// all of them. -1 when there is none.
int SummaryCount(const std::string& output)
{
    static const std::string kCount = "Infected files: ";
    int count = -1;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (output.compare(start, kCount.size(), kCount) == 0)
            count = std::atoi(output.c_str() + start + kCount.size());
        start = end + 1;
    }
    return count;
}

bool WriteReport(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // The files are the words after the report's name, which follows
    // "/report"; before it come the old scanner's other switches ("/all"
    // ...), which mean nothing here, and clamscan's own options ("-..."
    // words).
    std::vector<std::string> options, files;
    std::string report;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!report.empty())
            files.push_back(arg);
        else if (arg == "/report" && i + 1 < argc)
            report = argv[++i];
        else if (arg.size() > 1 && arg[0] == '-')
            options.push_back(arg);
    }
    if (files.empty() || report.empty()) {
        std::fprintf(stderr, "usage: velnaro-scan [clamscan options] /all /nomem /noexpire /report REPORT FILE...\n");
        return 2;
    }
    std::string output;
    const int code = RunClamscan(options, files, output);
    if (code != 0 && code != 1)
        return LacksDatabase(output) ? 3 : 2;  // clamscan missing, unreadable file ...: not checked
    // clamscan's exit code says whether it found anything; its summary how
    // many.
    int infected = 0;
    if (code == 1)
        infected = std::max(SummaryCount(output), 1);
    std::string text = "Velnaro virus check with clamscan\r\n";
    for (char c : output)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text += "\r\nPossibly Infected: " + std::to_string(infected) + "\r\n";
    return WriteReport(report, text) ? 0 : 2;
}
