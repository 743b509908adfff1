// Shared memory that another process of the same user can map by name.
//
// The creator makes a new object under a unique name (never an existing
// one), readable and writable by its owner only; whoever opens it by name
// must be that owner. The creator removes the name when it closes, so an
// opener keeps only what it has mapped.
#pragma once

#include <cstddef>
#include <string>

class SharedMappingT {
public:
    SharedMappingT() = default;
    ~SharedMappingT();
    SharedMappingT(const SharedMappingT&) = delete;
    SharedMappingT& operator=(const SharedMappingT&) = delete;

    // A fresh mapping of `size` bytes (zero-filled), its name made of the
    // prefix and a random part; false when none can be made.
    bool Create(const std::string& prefix, std::size_t size);
    // Maps an existing mapping by name, all of it; false when the name is
    // not a mapping of this user that nobody else may open.
    bool Open(const std::string& name);
    // Unmaps; the creator also removes the name.
    void Close();

    void* View() const { return view_; }
    std::size_t Size() const { return size_; }
    // Empty while nothing is mapped.
    const std::string& Name() const { return name_; }

private:
    void* view_ = nullptr;
    std::size_t size_ = 0;
    std::string name_;
    bool created_ = false;
};
