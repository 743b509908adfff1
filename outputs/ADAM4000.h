// The RS-485 bus of ADAM-4000 digital output modules behind a USB serial
// adapter: finding the adapter's port, opening and testing it, the worker
// that sends the ASCII commands of queued tasks and reads their answers, the
// table of known module types, the map of modules found, and the bus log.
//
// The bus adds the line terminator, sends and returns the raw answer; the
// users (bus dialog, digital output panels) build and judge the commands.
// Everything public runs on the user-interface thread.
#pragma once

#include "ComTask.h"
#include "UnicodeString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SerialPortT;
class TStringList;

// One module type the system knows.
struct ADAMTypeT {
    AnsiString name;                        // as the module names itself, without "!" and address
    int channels = 0;                       // digital output channels
    const UnicodeString* feature = nullptr; // translated, owned by the bus
};

// A task for the bus: a command and the answer read after it.
class ADAMComTaskT : public ComTaskT {
public:
    AnsiString command;   // without terminator; ProcessTask appends it
    AnsiString answer;    // the bytes read, up to the first zero byte
    int answerLength = 0; // bytes to read after the command, at most 256
};

// A serial port of one of the adapters, as the port search lists it.
struct ADAMPortT {
    std::string name;       // the tty name, e.g. "ttyUSB0"
    std::string devicePath; // device node directory + "/" + name
};

// Serial ports of the three adapter drivers, in the order of their driver
// descriptions, each port once: ports of the bus adapter itself (USB product
// name "ADAM-4561"/"ADAM-4562"), then of the Silicon Labs CP210x driver
// ("cp210x"), then of the Prolific driver ("pl2303"); within one driver in
// name order. Read from sysfsRoot/class/tty. Returns -111 when that folder
// cannot be read or no port of these drivers exists, -112 when none of the
// ports found has a device node in devRoot, else 0.
int ListADAMPorts(const std::string& sysfsRoot, const std::string& devRoot,
                  std::vector<ADAMPortT>& ports);

// The address as two upper-case hex digits, as the commands carry it.
AnsiString ADAMHex2(int address);
// The name request to the module at the address ("$", the address, "M").
AnsiString ADAMNameRequest(int address);

// The module name in the answer to a name request ("!", the address as two
// hex digits in either case, the name, the terminator; trailing blanks
// dropped); empty when the answer is none for that address.
AnsiString ADAMNameFromAnswer(const AnsiString& answer, int address);

class ADAM4000T : public ComDeviceT {
public:
    ADAM4000T();
    ~ADAM4000T() override;

    // Fetches the message texts (text domain "Output"); the constructor
    // calls it.
    void Localize();

    int Open() { return Open(false); }
    // 0, or -105 (within 1 s of the last attempt, or already open without
    // force), -111, -112, -113 (see ListADAMPorts; -113: no port opened,
    // configured and reopened).
    int Open(bool force);
    // Line parameters and time-outs of the open port: 0, -114, -115, -116.
    int ConfigurePortW();
    // Name requests to addresses 00 to 03 on the open port: 0 when one
    // answers, else -103.
    int CommTest();
    // Lets the worker send what is queued for at most the close drain time,
    // hands back the rest with -103, closes the port, empties the map. 0.
    int CloseCom();
    bool IsOpen() const;
    // Appends the terminator and queues: 0, -100 (no task, answer length
    // above 256), -102 (task lock not had within 300 ms), -105 (closed).
    int ProcessTask(ADAMComTaskT* task);
    // The result timer's handler.
    void OnComTimer() { ProcessResults(); }

    int ClearDeviceMap();
    // 0; -100 for an unknown type or an address of 256 or more; -105 when
    // the address maps to that type already.
    int AddDeviceToMap(unsigned int address, const AnsiString& type);
    // 0; -100 for an unknown type or an address not in the map; -105 when it
    // maps to another type.
    int RemoveDeviceFromMap(int address, const AnsiString& type);
    // Appends the decimal addresses and the type names in address order;
    // returns the number of modules.
    int GetMap(TStringList* addresses, TStringList* types) const;
    bool IsDeviceValid(int address, const AnsiString& type) const;

    const ADAMTypeT* GetAdamType(const AnsiString& type) const;
    int GetTypeCount() const { return static_cast<int>(Types.size()); }
    AnsiString GetTypeName(unsigned int index) const;
    // -100 for an unknown name.
    int GetTypeNumChannels(const AnsiString& type) const;
    // -100 (as unsigned) for an index out of range.
    unsigned int GetTypeNumChannels(unsigned int index) const;
    AnsiString GetTypeFeature(const AnsiString& type) const;

    AnsiString GetPortName() const { return PortName; }
    int GetTransfersSucceeded() const { return Succeeded; }
    int GetTransfersFailed() const { return Failed; }

    // Where the port search looks (tests point it at a fake tree and at
    // links to ptys); defaults "/sys" and "/dev".
    void SetPortSearch(const std::string& sysfsRoot, const std::string& devRoot);
    // The port's read and write time-out (50 ms); tests shorten it.
    void SetPortTimeoutMs(int ms) { PortTimeoutMs = ms; }

protected:
    int Transfer(ComTaskT& task) override;
    void Bookkeeping(ComTaskT& task) override;
    bool AfterHandBack(int result) override;
    void AfterResults() override;

private:
    // Opens and configures the port; false (port closed) when either fails.
    bool OpenPort(const std::string& devicePath);
    void ClosePort();
    int CloseBus(int drainMs);

    std::int64_t LastOpenAttempt = 0;
    std::unique_ptr<SerialPortT> Port;
    bool Closing = false; // CloseBus runs: the port is on its way out
    std::vector<ADAMTypeT> Types;
    std::map<int, const ADAMTypeT*> Modules;
    int Succeeded = 0;
    int Failed = 0;
    int LoggedSucceeded = 0;
    int LoggedFailed = 0;
    AnsiString PortName;
    AnsiString Terminator{"\r"};
    std::string SysfsRoot{"/sys"};
    std::string DevRoot{"/dev"};
    int PortTimeoutMs = 50;

    UnicodeString MsgNoAdapter;
    UnicodeString MsgConnected;
    UnicodeString MsgNoConnection;
    UnicodeString MsgClosing;
    UnicodeString MsgTesting;
    UnicodeString MsgSucceeded;
    UnicodeString MsgFailed;
    UnicodeString Feature;
};

// The one bus object of the process, created on the first call.
int GetADAM(ADAM4000T*& adam);
