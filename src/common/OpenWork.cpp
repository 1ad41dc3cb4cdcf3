/*
 * Keeps the list of open editors and ties each place in it to the life of a registration. add()
 * shares one entry between the list and the registration it returns; releasing that registration
 * flags the entry and removes it. confirmAll() and discardAll() walk a copy of the list and go by
 * the flag, so forms may come and go meanwhile.
 */
#include "common/OpenWork.h"

#include <algorithm>

struct OpenWorkList::Registration::Entry
{
    OpenWork* editor = nullptr;
    Hooks hooks;
    bool registered = true;
};

OpenWorkList::Registration::Registration(Registration&& other) noexcept
    : m_list(std::move(other.m_list))
    , m_entry(std::move(other.m_entry))
{
}

OpenWorkList::Registration& OpenWorkList::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        // Otherwise the entry held so far would stay listed with nobody left to remove it.
        release();
        m_list = std::move(other.m_list);
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

void OpenWorkList::Registration::release()
{
    if (!m_entry)
        return;
    // A walk in progress still holds the entry in its copy; the flag keeps it from following the
    // pointer to an editor that may be gone.
    m_entry->registered = false;
    // The session may have gone first (a form outliving it at shutdown): then there is no list.
    if (auto list = m_list.lock())
        list->erase(std::remove(list->begin(), list->end(), m_entry), list->end());
    m_entry.reset();
    m_list.reset();
}

OpenWorkList::OpenWorkList()
    : m_entries(std::make_shared<std::vector<std::shared_ptr<Registration::Entry>>>())
{
}

OpenWorkList::Registration OpenWorkList::add(OpenWork& editor, Hooks hooks)
{
    auto entry = std::make_shared<Registration::Entry>();
    entry->editor = &editor;
    entry->hooks = std::move(hooks);
    m_entries->push_back(entry);
    Registration r;
    r.m_list = m_entries;
    r.m_entry = std::move(entry);
    return r;
}

bool OpenWorkList::hasUnsavedWork() const
{
    return std::any_of(
        m_entries->cbegin(), m_entries->cend(), [](const auto& e) { return e->editor->hasUnsavedWork(); });
}

Result<void> OpenWorkList::confirmAll()
{
    // A copy: a hook may open or close a form, and with it a registration.
    const auto entries = *m_entries;
    for (const auto& e : entries) {
        if (!e->registered || !e->editor->hasUnsavedWork())
            continue;
        if (e->hooks.handOver)
            e->hooks.handOver();
        // handOver may have closed the form.
        if (!e->registered)
            continue;
        auto r = e->editor->confirm();
        // Runs after a failure too, before the walk stops.
        if (e->registered && e->hooks.settled)
            e->hooks.settled();
        if (!r)
            return r;
    }
    return {};
}

void OpenWorkList::discardAll()
{
    const auto entries = *m_entries;
    for (const auto& e : entries) {
        if (!e->registered || !e->editor->hasUnsavedWork())
            continue;
        e->editor->discard();
        if (e->registered && e->hooks.settled)
            e->hooks.settled();
    }
}
