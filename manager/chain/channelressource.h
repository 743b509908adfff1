// One measurement channel as a resource: what a workspace template needs to
// name a channel independently of the front end's serial number.
#pragma once

#include "UnicodeString.h"

#include <list>

class VAZInput;

struct ChannelRessourceT {
    // Not owned; none for a channel read from a template.
    VAZInput* Input = nullptr;
    // The channel's full name; empty for a channel read from a template.
    UnicodeString FullName;
    // Device type 0 R5 ... 5 W8; -1 when not set.
    int DevType = -1;
    // 0 analog, 1 the In10 kind, 2 digital; -1 when not set.
    int InputType = -1;
    // The front end's serial number, or its device index once numbered.
    int Serial = -1;
    // From 0; -1 when not set.
    int Channel = -1;
    bool Used = false;
};

using ChannelRessourceListT = std::list<ChannelRessourceT>;
