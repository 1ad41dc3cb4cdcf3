#pragma once

#include "common/Result.h"

#include <functional>
#include <memory>
#include <vector>

// Where an editor stands: browsing, or holding an edit of a record it has or of one being added.
// The editors share it, so that a form or the end of work reads them all alike.
enum class EditMode { Looking, Editing, Adding };

// An editor that may hold work a person has not confirmed yet: the month card, a worker of the
// registry, the options. The end of work asks each one, without knowing what it edits.
class OpenWork
{
public:
    virtual ~OpenWork() = default;
    virtual EditMode mode() const = 0;
    bool hasUnsavedWork() const { return mode() != EditMode::Looking; }
    // Stores the work as the editor's own confirm command would; on failure the work stays open.
    virtual Result<void> confirm() = 0;
    // Drops the work and goes back to looking.
    virtual void discard() = 0;
};

// The editors open in a session, in the order they were opened. A form registers its editor for as
// long as it stands; the registration leaves the list when the form goes.
class OpenWorkList
{
public:
    // What the form around an editor does when the editor is confirmed or dropped from outside:
    // first its widgets hand over what is still being typed, afterwards they show the editor again.
    struct Hooks
    {
        std::function<void()> handOver;
        std::function<void()> settled;
    };

    class Registration
    {
    public:
        Registration() = default;
        ~Registration() { release(); }
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        void release();

    private:
        friend class OpenWorkList;
        struct Entry;
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> m_list;
        std::shared_ptr<Entry> m_entry;
    };

    OpenWorkList();
    [[nodiscard]] Registration add(OpenWork& editor, Hooks hooks = {});

    int size() const { return int(m_entries->size()); }
    bool hasUnsavedWork() const;
    // Confirms every editor with unsaved work, in order; stops at the first failure, which it returns.
    Result<void> confirmAll();
    // Drops the unsaved work of every editor.
    void discardAll();

private:
    std::shared_ptr<std::vector<std::shared_ptr<Registration::Entry>>> m_entries;
};
