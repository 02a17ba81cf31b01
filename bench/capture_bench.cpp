// Recording 20 s of 1280 x 720 at 30 fps: the virtual camera and FFmpeg's
// testsrc2 through our recorder, beside the ffmpeg command on the same
// source. Each run is a child process, so its CPU time is its own; the runs
// are repeated with the other core kept busy. Goals: no dropped frames, our
// recorder within 1.5 x the ffmpeg command's CPU.
//
// Then the cameras of several grids recorded at once by one process: two
// 1920 x 1080 cameras (the virtual camera and testsrc2, then testsrc2 twice
// beside two ffmpeg commands running together on the same streams) and
// three 1280 x 720 ones. Goals: no dropped frames; two testsrc2 cameras
// within 1.2 x the CPU of the two ffmpeg commands.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Run {
    double cpuSeconds = 0;
    std::string output;
};

// In a forked child: becomes the command, or ends as a shell does when it
// cannot run one.
[[noreturn]] void ExecCommand(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// User and system time of a child that has ended.
double CpuSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Run RunChild(const std::vector<std::string>& command)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        ExecCommand(command);
    }
    close(pipeEnds[1]);
    Run run;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.cpuSeconds = CpuSeconds(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.output += "(failed)";
    return run;
}

std::string Figure(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "-";
    const size_t end = output.find('\n', at);
    return output.substr(at + label.size(), end - at - label.size());
}

// The commands run side by side, their output thrown away; the CPU time of
// them all.
double RunTogether(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<pid_t> children;
    std::fflush(stdout); // or each child would print what is buffered again
    for (const std::vector<std::string>& command : commands) {
        const pid_t child = fork();
        if (child == 0) {
            const int nowhere = open("/dev/null", O_RDWR);
            dup2(nowhere, STDIN_FILENO);
            dup2(nowhere, STDOUT_FILENO);
            ExecCommand(command);
        }
        children.push_back(child);
    }
    double cpu = 0;
    for (const pid_t child : children) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        cpu += CpuSeconds(usage);
    }
    return cpu;
}

// Every camera's "frames captured" and "frames dropped" of a recording of
// several cameras, as "60/0 60/0".
std::string EveryCamera(const std::string& output)
{
    std::string figures;
    for (size_t at = output.find("frames captured: "); at != std::string::npos;
         at = output.find("frames captured: ", at + 1)) {
        const std::string rest = output.substr(at);
        figures += (figures.empty() ? "" : " ") + Figure(rest, "frames captured: ") + "/"
            + Figure(rest, "frames dropped: ");
    }
    return output.find("(failed)") != std::string::npos ? figures + " (failed)" : figures;
}

void Report(const char* name, const Run& run, double seconds)
{
    std::printf("%-44s captured %6s dropped %4s  CPU %6.2f s (%4.1f%% of a core)\n", name,
                Figure(run.output, "frames captured: ").c_str(), Figure(run.output, "frames dropped: ").c_str(),
                run.cpuSeconds, 100 * run.cpuSeconds / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RAMPSCOPE-CLI SCRATCH-DIR\n", argv[0]);
        return 2;
    }
    const std::string cli = argv[1];
    const std::string dir = argv[2];
    const std::string seconds = "20";
    const std::string source = "testsrc2=size=1280x720:rate=30";
    for (const bool busy : {false, true}) {
        std::atomic<bool> stop = false;
        std::thread load;
        if (busy)
            load = std::thread([&] {
                volatile double x = 1;
                while (!stop)
                    x = x * 1.0000001 + 1e-9;
            });
        std::printf("%s\n", busy ? "With the other core kept busy:" : "Idle machine:");
        Report("virtual camera through our recorder",
               RunChild({cli, "record", "--size", "1280x720", "--rate", "30", "--seconds", seconds,
                         dir + "/virtual.avi"}),
               20);
        Report("testsrc2 through our recorder",
               RunChild({cli, "record", "--device", "lavfi:" + source, "--size", "1280x720", "--rate", "30",
                         "--seconds", seconds, dir + "/testsrc2.avi"}),
               20);
        Report("ffmpeg -re testsrc2 -c:v mjpeg -q:v 3",
               RunChild({"ffmpeg", "-v", "error", "-y", "-re", "-f", "lavfi", "-i", source, "-t", seconds, "-c:v",
                         "mjpeg", "-q:v", "3", dir + "/ffmpeg.avi"}),
               20);
        stop = true;
        if (load.joinable())
            load.join();
    }

    std::printf("Cameras of several grids at once (captured/dropped of each):\n");
    const std::string big = "testsrc2=size=1920x1080:rate=30";
    const auto several = [&](const char* name, const std::vector<std::string>& devices, const std::string& size) {
        std::vector<std::string> command{cli, "record"};
        for (const std::string& device : devices) {
            command.push_back("--device");
            command.push_back(device);
        }
        for (const std::string& a : {std::string("--size"), size, std::string("--rate"), std::string("30"),
                                     std::string("--seconds"), seconds, dir + "/grids.avi"})
            command.push_back(a);
        const Run run = RunChild(command);
        std::printf("%-44s %-24s CPU %6.2f s (%4.1f%% of a core)\n", name, EveryCamera(run.output).c_str(),
                    run.cpuSeconds, 100 * run.cpuSeconds / 20);
        return run.cpuSeconds;
    };
    several("1920x1080: virtual camera and testsrc2", {"Rampscope Virtual Camera", "lavfi:" + big}, "1920x1080");
    const double ours = several("1920x1080: testsrc2 twice", {"lavfi:" + big, "lavfi:" + big}, "1920x1080");
    std::vector<std::vector<std::string>> pair;
    for (const char* name : {"/ffmpeg1.avi", "/ffmpeg2.avi"})
        pair.push_back({"ffmpeg", "-v", "error", "-y", "-re", "-f", "lavfi", "-i", big, "-t", seconds, "-c:v", "mjpeg",
                        "-q:v", "3", dir + name});
    const double theirs = RunTogether(pair);
    std::printf("%-44s %-24s CPU %6.2f s (%4.1f%% of a core)\n", "1920x1080: two ffmpeg commands at once", "",
                theirs, 100 * theirs / 20);
    std::printf("%-44s %.2f x (goal: 1.2 x or less)\n", "testsrc2 twice against two ffmpeg commands",
                theirs > 0 ? ours / theirs : 0.0);
    const std::string mid = "lavfi:testsrc2=size=1280x720:rate=30";
    several("1280x720: testsrc2 three times", {mid, mid, mid}, "1280x720");
    return 0;
}
