#pragma once
// The notes: the client's broker references of orders, kept by the library in an XML
// file instead of being sent to the server. A note is added under the transaction id
// (or, for a conditional order, under its key), tied to the order number when the
// order comes back, and given the trade time when a trade of it arrives.
//
// Texts go in and out in Windows-1251; the file is UTF-8, as its declaration says.
// Changes stay in memory until Save, which writes the whole document. No lock of its
// own: the callers hold the trade client's lock, or run when no request does.
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "output/OrderNotes.h"

namespace qxa {

// What identifies the note of a conditional order without an order number yet.
using NoteKey = OrderNoteKey;

class NotesDocument {
public:
    // Notes of trades older than this, in seconds, are dropped when the file is loaded.
    static constexpr int64_t kTradeNoteLifetime = 86400;

    NotesDocument();

    void SetPath(std::string path) { m_path = std::move(path); }
    const std::string& Path() const { return m_path; }
    // The connect parameter that names the file switches the notes on, for the rest
    // of the library's life; while they are off, nothing loads or saves them.
    void SwitchOn(std::string path) {
        SetPath(std::move(path));
        m_on = true;
    }
    bool IsOn() const { return m_on; }

    // Once per document: the file, with the old trade notes dropped (now: seconds on
    // the calendar clock), or an empty document when it cannot be read.
    void Load(int64_t now);
    void Load();
    bool IsSaved() const { return m_saved; }

    void AddNote(const std::string& text, uint32_t transactionId);
    void AddNoteByKey(const std::string& text, const NoteKey& key);
    void SetNoteOrderNo(int64_t orderNo, uint32_t transactionId);
    void SetNoteOrderNoByKey(int64_t orderNo, const NoteKey& key);
    void SetNoteTradeTime(int64_t orderNo, uint32_t tradeTime);
    // The last note of the id; `text` is left as it was when there is none.
    void GetNoteByTransactionId(std::string& text, uint32_t transactionId) const;
    // The first matching note's text, or an empty text.
    std::string GetNoteByKey(const NoteKey& key) const;
    std::string GetNoteByOrderNo(int64_t orderNo) const;

    // Writes the document when it has changed since the last save. A failed write is
    // logged and leaves the document unsaved, to be written by the next save. True when
    // the file holds the document.
    bool Save();

private:
    TiXmlElement* Root();
    const TiXmlElement* Root() const;
    void MarkUnsaved() { m_saved = false; }
    TiXmlElement* FindByTransactionId(uint32_t transactionId);
    TiXmlElement* FindByKey(const NoteKey& key) const;
    TiXmlElement* FindByOrderNo(int64_t orderNo) const;
    void MakeEmpty();

    std::string m_path = "notes.xml";
    TiXmlDocument m_document;
    bool m_saved = false;
    bool m_on = false;
};

}  // namespace qxa
