// A bus of ADAM-4000 digital output modules on the far side of a serial line
// (the master side of a pty): modules by address with their names and
// outputs, answering the ASCII commands the bus driver and its users send.
//
// Commands are lines ended by a carriage return; addresses are two hex
// digits. Answers:
//   "$AAM"          -> "!AA" + module name + CR
//   "%AANNTTCCFF"   -> "!NN" + CR; the module moves to address NN
//   "#AA1cDD"       -> ">" + CR  (DD "01"/"00"; "0001"/"0000" for the
//                      "4056S"/"4056SO" types); sets output c
// An address without a module stays silent; a command a module cannot carry
// out gets "?AA" + CR, as the modules answer an invalid command.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ADAMSimulatorT {
public:
    // Serves the line on masterFd (not owned) from a thread of its own until
    // destroyed or Stop.
    explicit ADAMSimulatorT(int masterFd);
    // Without a line: only Answer is used (protocol tests).
    ADAMSimulatorT();
    ~ADAMSimulatorT();
    ADAMSimulatorT(const ADAMSimulatorT&) = delete;
    ADAMSimulatorT& operator=(const ADAMSimulatorT&) = delete;

    // A module of that name at the address (0 to 255) with all outputs off;
    // replaces one already there. The channel count follows the name
    // ("4060": 4, the "4056" family: 12, else 8).
    void AddModule(int address, const std::string& name);
    void RemoveModule(int address);
    bool HasModule(int address) const;
    std::string ModuleName(int address) const;

    // Read back: whether output channel of the module at address is on.
    bool Output(int address, int channel) const;

    // Every module stays silent while set.
    void SetMute(bool mute);
    // Modules refuse the configuration command ("?AA") while set.
    void SetRefuseConfig(bool refuse);
    // The next answer to a name request at the address is this text
    // (a carriage return is added), once.
    void SetNextNameAnswer(int address, const std::string& raw);

    // The lines received so far, without their carriage returns.
    std::vector<std::string> Commands() const;
    void ClearCommands();
    // Waits (in real time) until at least count lines were received.
    bool WaitForCommands(std::size_t count, int timeoutMs) const;

    // The answer to one command line (without CR), "" for silence; changes
    // the modules as the command says. The serving thread uses it too.
    std::string Answer(const std::string& line);

    // Ends the serving thread (the line stays open).
    void Stop();

private:
    struct Module {
        std::string name;
        int channels = 8;
        unsigned outputs = 0;
    };
    void Serve();
    std::string AnswerLocked(const std::string& line);

    int fd_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable received_;
    std::map<int, Module> modules_;
    std::map<int, std::string> nextNameAnswers_;
    std::vector<std::string> commands_;
    bool mute_ = false;
    bool refuseConfig_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
