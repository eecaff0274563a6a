// The notes document: adding, tying and reading notes, the file it keeps, the pruning
// of old trade notes at load, and a save that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Support.h"
#include "dispatcher/NotesDocument.h"

using namespace qxa;
using namespace dsptest;

namespace {

// Drives a notes document through its public calls and checks it in two ways: by looking notes up
// again, and by reading the XML file it saves. The path must be set before Load or Save touches a
// file, and the time passed to Load decides which trade notes survive. Files live in a temporary
// directory made by each test that needs one. The helpers read and write in binary, so the bytes
// compared are the bytes on disk; a missing file reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before a
// following Load opens it.
void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Sets all seven fields that KeyedNotes varies one by one. The GAZP note in the load test has the
// same values apart from its seccode, so a change here must be made there too.
NoteKey Key() {
    NoteKey key;
    key.seccode = "SBER";
    key.market = 1;
    key.clientId = 12;
    key.time = 100;
    key.buySell = 'B';
    key.price = 2500;
    key.conditionPrice = 2600;
    return key;
}

TEST(NotesDocument, WithoutAFileTheFirstSaveWritesAnEmptyRoot) {
    TempDir dir;
    NotesDocument notes;
    notes.SetPath((dir.path() / "notes.xml").string());
    notes.Load(1000);
    // Loading without a file leaves the document unsaved. That is why the Save below writes
    // although no note was added; a document that counts as saved skips the write.
    EXPECT_FALSE(notes.IsSaved());
    ASSERT_TRUE(notes.Save());
    const std::string text = ReadAll(dir.path() / "notes.xml");
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"), std::string::npos) << text;
    EXPECT_NE(text.find("<notes />"), std::string::npos) << text;
}

TEST(NotesDocument, SavesOnlyWhatChanged) {
    TempDir dir;
    const fs::path path = dir.path() / "notes.xml";
    NotesDocument notes;
    notes.SetPath(path.string());
    notes.Load(1000);
    notes.AddNote("ref", 5);
    ASSERT_TRUE(notes.Save());
    EXPECT_TRUE(notes.IsSaved());
    // Save returns true whether it writes or skips, so the file is removed to make the difference
    // visible: a second write would bring it back.
    fs::remove(path);
    ASSERT_TRUE(notes.Save());  // nothing changed: no write
    EXPECT_FALSE(fs::exists(path));
    // A setter marks unsaved even when it finds no note.
    notes.SetNoteTradeTime(999, 1);
    EXPECT_FALSE(notes.IsSaved());
}

TEST(NotesDocument, AFailedSaveStaysUnsavedAndIsLogged) {
    OpenLogs logs;
    TempDir dir;
    NotesDocument notes;
    // The parent directory does not exist, so the file cannot be created and Save has to fail.
    notes.SetPath((dir.path() / "missing" / "notes.xml").string());
    notes.Load(1000);
    notes.AddNote("ref", 5);
    EXPECT_FALSE(notes.Save());
    EXPECT_FALSE(notes.IsSaved());
    xclog::RemoveAllSinks();
    EXPECT_TRUE(Contains(logs.Dsp(), "Failed to save the notes to"));
    // The next save writes what the failed one could not.
    fs::create_directory(dir.path() / "missing");
    // No note is added or changed since the failure, so this write happens only because the
    // document stayed unsaved.
    ASSERT_TRUE(notes.Save());
    EXPECT_NE(ReadAll(dir.path() / "missing" / "notes.xml").find("ref"), std::string::npos);
}

TEST(NotesDocument, AnOrderNumberReplacesTheTransactionId) {
    NotesDocument notes;
    notes.AddNote("first", 5);
    // Two notes may carry the same transaction id; the second does not overwrite the first.
    notes.AddNote("second", 5);
    // Cut to a signed 32-bit value, 3000000000 would become -1294967296, so the lookup and the
    // file text below also check the width of the number.
    const int64_t orderNo = 3000000000LL;  // above 2^31
    notes.SetNoteOrderNo(orderNo, 5);      // the first note of the id
    EXPECT_EQ(notes.GetNoteByOrderNo(orderNo), "first");
    std::string text = "unchanged";
    notes.GetNoteByTransactionId(text, 5);
    EXPECT_EQ(text, "second");  // the first no longer carries the id
    notes.GetNoteByTransactionId(text, 6);
    EXPECT_EQ(text, "second");  // no note: the output is left as it was
    // An unknown order number gives an empty string, unlike the lookup by transaction id, which
    // leaves its output alone.
    EXPECT_EQ(notes.GetNoteByOrderNo(1), "");
    notes.SetNoteTradeTime(orderNo, 777);

    TempDir dir;
    notes.SetPath((dir.path() / "notes.xml").string());
    ASSERT_TRUE(notes.Save());
    const std::string file = ReadAll(dir.path() / "notes.xml");
    // The opening tag is matched whole, so it also shows that no transaction id is written once
    // the order number has taken its place.
    EXPECT_NE(file.find("<note orderno=\"3000000000\" trd_time=\"777\">first</note>"), std::string::npos) << file;
}

TEST(NotesDocument, KeyedNotes) {
    NotesDocument notes;
    notes.AddNoteByKey("cond", Key());
    EXPECT_EQ(notes.GetNoteByKey(Key()), "cond");
    // Each pass changes one field and leaves the other six equal, so a comparison that ignored
    // that field would return "cond" and the failure would print its number. SBERP begins with
    // SBER, which also rules out a match by prefix.
    for (int field = 0; field < 7; ++field) {
        NoteKey other = Key();
        switch (field) {
            case 0: other.seccode = "SBERP"; break;
            case 1: other.market = 2; break;
            case 2: other.clientId = 13; break;
            case 3: other.time = 101; break;
            case 4: other.buySell = 'S'; break;
            case 5: other.price = 2501; break;
            case 6: other.conditionPrice = 2601; break;
        }
        EXPECT_EQ(notes.GetNoteByKey(other), "") << field;
    }
    // The key finds the note and ties it to order 42, after which the number alone is enough to
    // read it.
    notes.SetNoteOrderNoByKey(42, Key());
    EXPECT_EQ(notes.GetNoteByOrderNo(42), "cond");
}

TEST(NotesDocument, LoadDropsTradeNotesOlderThanADay) {
    TempDir dir;
    const fs::path path = dir.path() / "notes.xml";
    // With this time the limit is 1000000 - 86400 = 913600. Order 1 traded exactly then and stays;
    // order 2 at 913599 and order 3 at 910000 are dropped.
    const int64_t now = 1000000;
    // The two notes to drop stand side by side, so a removal that skipped the element after a
    // removed one would leave order 3 behind. Order 4 has no trade time and is kept whatever its
    // age.
    WriteAll(path,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<notes>"
             "<note orderno=\"1\" trd_time=\"" +
                 std::to_string(now - 86400) +
                 "\">day old</note>"
                 "<note orderno=\"2\" trd_time=\"" +
                 std::to_string(now - 86401) +
                 "\">too old</note>"
                 "<note orderno=\"3\" trd_time=\"" +
                 std::to_string(now - 90000) +
                 "\">also too old</note>"
                 "<note orderno=\"4\">no trade</note>"
                 "<note seccode=\"GAZP\" market=\"1\" clientid=\"12\" time=\"100\" bs=\"BS\" price=\"2500\" "
                 "conprice=\"2600\"></note>"
                 "</notes>");
    NotesDocument notes;
    notes.SetPath(path.string());
    notes.Load(now);
    EXPECT_EQ(notes.GetNoteByOrderNo(1), "day old");
    EXPECT_EQ(notes.GetNoteByOrderNo(2), "");
    EXPECT_EQ(notes.GetNoteByOrderNo(3), "");
    EXPECT_EQ(notes.GetNoteByOrderNo(4), "no trade");
    // Only the first letter of bs counts; a note without text reads as empty.
    NoteKey key = Key();
    key.seccode = "GAZP";
    notes.SetNoteOrderNoByKey(5, key);
    EXPECT_EQ(notes.GetNoteByOrderNo(5), "");
    std::string text = "x";
    // None of the loaded notes has a transaction id, and a missing id must not match 0, so the
    // output keeps its "x".
    notes.GetNoteByTransactionId(text, 0);
    EXPECT_EQ(text, "x");
    // A second load keeps what is in memory.
    notes.AddNote("kept", 9);
    // The note "kept" was never saved, so only the document in memory can supply it after this
    // call.
    notes.Load(now);
    notes.GetNoteByTransactionId(text, 9);
    EXPECT_EQ(text, "kept");
}

TEST(NotesDocument, AFileThatIsNotXmlGivesAnEmptyDocument) {
    TempDir dir;
    const fs::path path = dir.path() / "notes.xml";
    // Load reports nothing to its caller here; the unreadable text is simply replaced by an empty
    // root at the next save.
    WriteAll(path, "not xml at all <");
    NotesDocument notes;
    notes.SetPath(path.string());
    notes.Load(1000);
    ASSERT_TRUE(notes.Save());
    EXPECT_NE(ReadAll(path).find("<notes />"), std::string::npos);
}

TEST(NotesDocument, TextsAreWrittenAsUtf8AndReadBackAsTheyWere) {
    TempDir dir;
    const fs::path path = dir.path() / "notes.xml";
    // Notes are held in code page 1251 while the file is UTF-8. The text mixes Cyrillic letters
    // with characters XML must escape, so conversion and escaping are checked together.
    const std::string text = Utf8ToCp1251("заявка <1> & \"2\"");
    const std::string code = Utf8ToCp1251("СБЕР");
    {
        // This document is gone at the end of the block, so the second one can get the notes only
        // from the file.
        NotesDocument notes;
        notes.SetPath(path.string());
        notes.Load(1000);
        notes.AddNote(text, 5);
        NoteKey key = Key();
        key.seccode = code;
        notes.AddNoteByKey(text, key);
        ASSERT_TRUE(notes.Save());
    }
    const std::string file = ReadAll(path);
    EXPECT_NE(file.find("заявка &lt;1&gt; &amp; &quot;2&quot;"), std::string::npos) << file;
    EXPECT_NE(file.find("seccode=\"СБЕР\""), std::string::npos) << file;
    NotesDocument notes;
    notes.SetPath(path.string());
    notes.Load(1000);
    std::string read;
    notes.GetNoteByTransactionId(read, 5);
    EXPECT_EQ(read, text);
    NoteKey key = Key();
    key.seccode = code;
    EXPECT_EQ(notes.GetNoteByKey(key), text);
}

}  // namespace
