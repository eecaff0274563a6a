/*
 * Keeps notes as "note" elements under one root of a TinyXML document, where the attributes
 * present show how far an order has come. A note starts with a transaction id or with the fields
 * of a key, gains an order number, and then a trade time found through that number. Lookups are
 * linear scans over the root's children. The changing methods clear the saved flag, and Save
 * writes the whole document when that flag is clear.
 */
#include "dispatcher/NotesDocument.h"

#include <cstdlib>
#include <ctime>

#include "common/Log.h"
#include "common/TextBoundary.h"

namespace qxa {

namespace {

constexpr const char* kRoot = "notes";
constexpr const char* kNote = "note";

// False means the attribute is absent, and value is then untouched. An attribute that is present
// without leading digits reads as 0 and still returns true.
bool ReadU32(const TiXmlElement& note, const char* name, uint32_t& value) {
    const char* text = note.Attribute(name);
    if (!text) return false;
    value = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return true;
}

bool ReadI64(const TiXmlElement& note, const char* name, int64_t& value) {
    const char* text = note.Attribute(name);
    if (!text) return false;
    value = std::strtoll(text, nullptr, 10);
    return true;
}

// An absent attribute does not match, even when the expected value is 0.
bool HasU32(const TiXmlElement& note, const char* name, uint32_t expected) {
    uint32_t value = 0;
    return ReadU32(note, name, value) && value == expected;
}

// The note's text in Windows-1251; empty when it has no text child.
std::string NoteText(const TiXmlElement& note) {
    const char* text = note.GetText();
    return text ? Utf8ToCp1251(text) : std::string();
}

TiXmlElement MakeNote(const std::string& text) {
    TiXmlElement note(kNote);
    note.InsertEndChild(TiXmlText(Cp1251ToUtf8(text)));
    return note;
}

// With the transaction id gone, a later search by that id passes over this note. The key
// attributes stay, so it can still be found by key.
void SetOrderNo(TiXmlElement& note, int64_t orderNo) {
    note.SetAttribute("orderno", std::to_string(orderNo));
    note.RemoveAttribute("transaction_id");
}

}  // namespace

NotesDocument::NotesDocument() = default;

TiXmlElement* NotesDocument::Root() { return m_document.RootElement(); }
const TiXmlElement* NotesDocument::Root() const { return m_document.RootElement(); }

// Clears first, because a failed load may leave partial content behind.
void NotesDocument::MakeEmpty() {
    m_document.Clear();
    m_document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    m_document.InsertEndChild(TiXmlElement(kRoot));
}

// The clock is read here so that the other overload works from a given time.
void NotesDocument::Load() { Load(static_cast<int64_t>(std::time(nullptr))); }

void NotesDocument::Load(int64_t now) {
    // The notes of an earlier connection stay in memory.
    if (Root()) return;
    // A file that parses but has no root element is treated like one that cannot be read.
    if (!m_document.LoadFile(m_path.c_str(), TIXML_ENCODING_UTF8) || !Root()) {
        MakeEmpty();
        return;
    }
    TiXmlElement* note = Root()->FirstChildElement(kNote);
    while (note) {
        // Taken before the removal, because RemoveChild deletes the note and its sibling link with
        // it.
        TiXmlElement* next = note->NextSiblingElement(kNote);
        int64_t tradeTime = 0;
        // A note without trd_time is kept whatever its age. With now at 200000, a trade time of
        // 113600 is exactly 86400 old and stays, while 113599 is dropped.
        if (ReadI64(*note, "trd_time", tradeTime) && now - tradeTime > kTradeNoteLifetime) Root()->RemoveChild(note);
        note = next;
    }
}

void NotesDocument::AddNote(const std::string& text, uint32_t transactionId) {
    MarkUnsaved();
    if (!Root()) MakeEmpty();
    TiXmlElement note = MakeNote(text);
    note.SetAttribute("transaction_id", std::to_string(transactionId));
    // InsertEndChild stores a clone, so the attributes must be set on the local note before this
    // call.
    Root()->InsertEndChild(note);
}

// Writes the fields that FindByKey compares. A field added to the key has to be added in both
// places, or notes of different orders would match each other.
void NotesDocument::AddNoteByKey(const std::string& text, const NoteKey& key) {
    MarkUnsaved();
    if (!Root()) MakeEmpty();
    TiXmlElement note = MakeNote(text);
    // Stored as UTF-8 like the note's text; FindByKey converts its own code the same way before
    // comparing.
    note.SetAttribute("seccode", Cp1251ToUtf8(key.seccode));
    note.SetAttribute("market", std::to_string(key.market));
    note.SetAttribute("clientid", std::to_string(key.clientId));
    note.SetAttribute("time", std::to_string(key.time));
    // Written as a one-character string; to_string would store the character's numeric code.
    note.SetAttribute("bs", std::string(1, key.buySell));
    note.SetAttribute("price", std::to_string(key.price));
    note.SetAttribute("conprice", std::to_string(key.conditionPrice));
    Root()->InsertEndChild(note);
}

// Returns the first match in document order.
TiXmlElement* NotesDocument::FindByTransactionId(uint32_t transactionId) {
    if (!Root()) return nullptr;
    for (TiXmlElement* note = Root()->FirstChildElement(kNote); note; note = note->NextSiblingElement(kNote))
        if (HasU32(*note, "transaction_id", transactionId)) return note;
    return nullptr;
}

TiXmlElement* NotesDocument::FindByKey(const NoteKey& key) const {
    const TiXmlElement* root = Root();
    if (!root) return nullptr;
    const std::string seccode = Cp1251ToUtf8(key.seccode);
    for (const TiXmlElement* note = root->FirstChildElement(kNote); note; note = note->NextSiblingElement(kNote)) {
        const char* code = note->Attribute("seccode");
        const char* bs = note->Attribute("bs");
        // The two text attributes are checked first, and a note lacking either is skipped. This
        // passes over notes added by transaction id, which carry no key.
        if (!code || !bs || seccode != code || bs[0] != key.buySell) continue;
        if (HasU32(*note, "time", key.time) && HasU32(*note, "clientid", key.clientId) &&
            HasU32(*note, "market", key.market) && HasU32(*note, "price", key.price) &&
            HasU32(*note, "conprice", key.conditionPrice))
            return const_cast<TiXmlElement*>(note);
    }
    return nullptr;
}

TiXmlElement* NotesDocument::FindByOrderNo(int64_t orderNo) const {
    const TiXmlElement* root = Root();
    if (!root) return nullptr;
    for (const TiXmlElement* note = root->FirstChildElement(kNote); note; note = note->NextSiblingElement(kNote)) {
        int64_t value = 0;
        // The constness is cast away so that one search serves both the const getters and the
        // methods that change a note.
        if (ReadI64(*note, "orderno", value) && value == orderNo) return const_cast<TiXmlElement*>(note);
    }
    return nullptr;
}

// Does nothing to the notes when the id is unknown, though the document is still marked unsaved
// and the next Save writes it.
void NotesDocument::SetNoteOrderNo(int64_t orderNo, uint32_t transactionId) {
    MarkUnsaved();
    if (TiXmlElement* note = FindByTransactionId(transactionId)) SetOrderNo(*note, orderNo);
}

void NotesDocument::SetNoteOrderNoByKey(int64_t orderNo, const NoteKey& key) {
    MarkUnsaved();
    if (TiXmlElement* note = FindByKey(key)) SetOrderNo(*note, orderNo);
}

// Finds the note by order number, so the number must have been set before. A later trade of the
// same order overwrites the time, and the lifetime then counts from that trade.
void NotesDocument::SetNoteTradeTime(int64_t orderNo, uint32_t tradeTime) {
    MarkUnsaved();
    if (TiXmlElement* note = FindByOrderNo(orderNo)) note->SetAttribute("trd_time", std::to_string(tradeTime));
}

void NotesDocument::GetNoteByTransactionId(std::string& text, uint32_t transactionId) const {
    const TiXmlElement* root = Root();
    if (!root) return;
    // The scan runs to the end because new notes are appended: of two notes with the same id, the
    // one added later is returned.
    const TiXmlElement* last = nullptr;
    for (const TiXmlElement* note = root->FirstChildElement(kNote); note; note = note->NextSiblingElement(kNote))
        if (HasU32(*note, "transaction_id", transactionId)) last = note;
    if (last) text = NoteText(*last);
}

std::string NotesDocument::GetNoteByKey(const NoteKey& key) const {
    const TiXmlElement* note = FindByKey(key);
    return note ? NoteText(*note) : std::string();
}

std::string NotesDocument::GetNoteByOrderNo(int64_t orderNo) const {
    const TiXmlElement* note = FindByOrderNo(orderNo);
    return note ? NoteText(*note) : std::string();
}

bool NotesDocument::Save() {
    // The flag starts false and Load does not set it, so the first Save writes the file even
    // without a change. That write also removes the notes Load dropped.
    if (m_saved) return true;
    if (!Root()) MakeEmpty();
    if (!m_document.SaveFile(m_path.c_str())) {
        // Kept unsaved: the next save tries again, and nothing is lost in between.
        xclog::Log(xclog::error, "Failed to save the notes to " + m_path);
        return false;
    }
    m_saved = true;
    return true;
}

}  // namespace qxa
