// KrgDiskWatch: the installer's one disk-watch state for the process.
//
// Two parts of the installer ask for a disk: the install engine's disk-swap callback
// (KrgSwapCD) when a record needs the next disk, and the main frame's own device watch when a
// disk is removed or a wrong one arrives. Both go through this state, so that at most one
// insert-disk prompt is ever open: while one is open (whoever opened it), a device notice opens
// no second one; an arrival of the right disk closes the open prompt itself (KrgModalInsertCD).
//
// The frame hands every device notice to OnDeviceNotice. It opens the frame's own prompt only
// for an arrival or a removal, while no prompt is open, when the expected disk is not in the
// drive (CShelfLoaderApp::IsRightDisk). What Cancel in that prompt means is the frame's
// decision, by stage: during the install it sets the engine's cancel flag (the book in hand is
// undone and the run ends), in the choice stage it ends the stage as cancelled. The prompt
// never ends the process from inside a device notice, which could leave a book half copied.
//
// One thread: the GUI thread, on which device notices are pumped.
#pragma once

#include <functional>

namespace plat::removable {
struct DeviceNotice;
}

class KrgDiskWatch {
public:
    enum class Owner {
        kNone,
        kSwapCallback,  // the engine's disk-swap callback asks for the record's disk
        kFrame,         // the main frame's device watch asks for the expected disk again
    };

    // What a device notice came to.
    enum class Outcome {
        kIgnored,    // not an arrival or removal, a prompt was open already, or the right disk
                     // is in the drive
        kRightDisk,  // the frame's prompt ended with the right disk in the drive
        kCancelled,  // the frame's prompt ended with Cancel (or could not be answered)
    };

    // Marks a prompt open while it lives.
    class Prompt {
    public:
        Prompt() = default;
        ~Prompt();
        Prompt(Prompt&& io_Other) noexcept;
        Prompt& operator=(Prompt&& io_Other) noexcept;
        Prompt(const Prompt&) = delete;
        Prompt& operator=(const Prompt&) = delete;
        // Whether this object holds the open prompt (false: another prompt was open).
        bool IsHeld() const { return m_pWatch != nullptr; }

    private:
        friend class KrgDiskWatch;
        explicit Prompt(KrgDiskWatch* in_pWatch) : m_pWatch(in_pWatch) {}
        KrgDiskWatch* m_pWatch = nullptr;
    };

    // The state of the process.
    static KrgDiskWatch& Get();

    KrgDiskWatch() = default;
    KrgDiskWatch(const KrgDiskWatch&) = delete;
    KrgDiskWatch& operator=(const KrgDiskWatch&) = delete;

    // Opens the prompt for in_Owner; a prompt that is not held when another one is open.
    Prompt OpenPrompt(Owner in_Owner);
    bool IsPromptOpen() const { return m_Owner != Owner::kNone; }
    Owner GetPromptOwner() const { return m_Owner; }

    // Whether a notice calls for the frame's own prompt (see the file comment); in_IsRightDisk
    // is asked only when no prompt is open and the notice is an arrival or a removal.
    bool CallsForPrompt(const plat::removable::DeviceNotice& in_Notice,
                        const std::function<bool()>& in_IsRightDisk) const;

    // The frame's device watch: when the notice calls for a prompt, shows the insert-disk
    // dialog (KrgModalInsertCD, the expected disk of the current CShelfLoaderApp) until the
    // right disk is in the drive or the user cancels.
    Outcome OnDeviceNotice(const plat::removable::DeviceNotice& in_Notice);

private:
    Owner m_Owner = Owner::kNone;
};
