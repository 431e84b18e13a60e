/*
 * Tests the PDF object model held in a TPDFStructure arena. Objects are decoded from text or made
 * with New* calls, edited through the dictionary, array and name-tree interfaces, and resolved
 * through the arena's indirect-object lookup callback. They are written back with Output. Most
 * checks compare structure through Dump, while the Output tests check exact spacing and escaping.
 * Arena tests compare GetObjectCount before and after an operation to show which objects a delete,
 * purge or RemoveObject frees, and which survive because they are common names or still held
 * elsewhere.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <map>

#include "Dump.h"
#include "pdf/core/PDFNameTree.h"
#include "pdf/core/PDFRectangle.h"
#include "pdf/core/PDFStructure.h"
#include "pdf/core/PDFTextString.h"

namespace rastelle {
namespace {

using test::Dump;
using namespace std::string_literals;

// An arena with a tiny object table behind its lookup callback; like the document's,
// it looks objects up by number only.
struct TTable {
  // Test-only arena plus the object table its lookup callback reads.
  TPDFStructure Arena;
  std::map<std::int32_t, TPDFObject*> Objects;
  TTable() {
    // The callback captures this, so a TTable must stay where it was built. A copied or moved
    // table would still look objects up in the original map.
    Arena.SetOnIndObjLookup([this](std::int32_t Num, std::int32_t) -> TPDFObject* {
      auto It = Objects.find(Num);
      // An unknown object number resolves to nullptr, just as a missing object would.
      return It == Objects.end() ? nullptr : It->second;
    });
  }
  TPDFObject* Parse(std::string_view S) { return Arena.Decode(S); }
  TPDFDictionary* Dict(std::string_view S) { return PDFAs<TPDFDictionary>(Parse(S)); }
};

TEST(Dictionary, AddingAnExistingKeyReplacesInPlace) {
  TPDFStructure A;
  auto* D = PDFAs<TPDFDictionary>(A.Decode("<</A 1/B 2/C 3>>"));
  // Replacing B keeps the count at 3 and keeps B in its second position.
  D->Add("B", A.NewNumeric(20));
  EXPECT_EQ(D->Count(), 3u);
  EXPECT_EQ(Dump(D), "{/A 1 /B 20 /C 3}");
  D->Add("D", A.NewNumeric(4));
  EXPECT_EQ(Dump(D), "{/A 1 /B 20 /C 3 /D 4}");
  D->Add("E", D);  // never itself
  // The count is still 4, so the attempt to store the dictionary in itself added no entry.
  EXPECT_EQ(D->Count(), 4u);
}

TEST(Dictionary, KeysAreCaseSensitiveBytes) {
  TPDFStructure A;
  auto* D = PDFAs<TPDFDictionary>(A.Decode("<</Type/Page>>"));
  EXPECT_EQ(D->FindValueByKeyName("type"), nullptr);
  EXPECT_EQ(D->FindIndexByKeyName("Type "), -1);
  EXPECT_EQ(Dump(D->FindValueByKeyName("Type")), "/Page");
  EXPECT_EQ(D->DictType(), "Page");
  EXPECT_EQ(D->ValueAt(5), nullptr);
  EXPECT_EQ(D->KeyAt(-1), "");
}

// a, b and c show ties rounding to even (2.5→2, 3.5→4, -2.5→-2). d follows one reference to 42,
// but e is a reference to a reference and gives the default. h shows that 1E2 is an exponent and i
// saturates at the int32 maximum. j reads only 1, because a lower-case e is not taken as an
// exponent here, and k then comes back as the default.
TEST(Dictionary, IntValueRoundsAndFollowsOneReference) {
  TTable T;
  T.Objects[7] = T.Arena.NewNumeric(42);
  T.Objects[8] = T.Arena.NewIndirectRef(7, 0);
  auto* D = T.Dict("<</a 2.5/b 3.5/c -2.5/d 7 0 R/e 8 0 R/f(9)/g 9 0 R/h 1E2/i 99999999999/j 1e2 /k 5>>");
  struct Case { const char* Key; std::int32_t Expect; };
  for (Case C : {Case{"a", 2}, Case{"b", 4}, Case{"c", -2}, Case{"d", 42}, Case{"e", -1}, Case{"f", -1},
                 Case{"g", -1}, Case{"h", 100}, Case{"i", std::numeric_limits<std::int32_t>::max()}, Case{"j", 1}, Case{"k", -1}, Case{"zz", -1}})
    EXPECT_EQ(D->IntValue(C.Key, -1), C.Expect) << C.Key;
}

// Names give their text without the slash and strings give their bytes. Arrays give their output
// text and references are resolved. Numbers, dictionaries and missing keys give an empty string.
TEST(Dictionary, StringValueByClass) {
  TTable T;
  T.Objects[3] = T.Arena.NewName("Resolved");
  auto* D = T.Dict("<</N/Name/S(bytes)/A[1 2]/R 3 0 R/X 5/D<<>>>>");
  struct Case { const char* Key; const char* Expect; };
  for (Case C : {Case{"N", "Name"}, Case{"S", "bytes"}, Case{"A", "[ 1 2 ]"}, Case{"R", "Resolved"},
                 Case{"X", ""}, Case{"D", ""}, Case{"none", ""}})
    EXPECT_EQ(D->StringValue(C.Key), C.Expect) << C.Key;
}

TEST(Dictionary, DeleteRenameAndPurgeKeys) {
  TPDFStructure A;
  auto* D = PDFAs<TPDFDictionary>(A.Decode("<</A 1/B[1 2]/C<</X 1>>/D 4>>"));
  const std::size_t Before = A.GetObjectCount();
  D->DeleteEntryByKeyName("A");
  EXPECT_EQ(A.GetObjectCount(), Before);  // nothing freed
  // The old B entry goes, and the renamed entry keeps D's own position after C.
  D->RenameKey("D", "B");                 // replaces the B entry
  EXPECT_EQ(Dump(D), "{/C {/X 1} /B 4}");
  D->PurgeKey("C");                        // frees key, dictionary, its key and value
  EXPECT_EQ(Dump(D), "{/B 4}");
  EXPECT_LT(A.GetObjectCount(), Before);
}

TEST(Dictionary, AssignAcrossArenasCopiesBySerialising) {
  TPDFStructure From, To;
  auto* Src = PDFAs<TPDFDictionary>(From.Decode("<</A 1/B[(x) 2 0 R]>>"));
  auto* Dst = To.NewDictionary();
  Dst->Add("Z", To.NewNull());
  // Assign replaces the whole content, so the earlier Z entry is gone. The copied values belong to
  // the destination arena.
  Dst->Assign(*Src);
  EXPECT_EQ(Dump(Dst), "{/A 1 /B [s\"x\" 2 0 R]}");
  EXPECT_EQ(&Dst->ValueAt(1)->Owner(), &To);
  auto* More = PDFAs<TPDFDictionary>(From.Decode("<</A 9/C 3>>"));
  // AddDict keeps existing keys: A stays 1 instead of taking 9, and only C is added.
  Dst->AddDict(*More);
  EXPECT_EQ(Dump(Dst), "{/A 1 /B [s\"x\" 2 0 R] /C 3}");
}

TEST(Numeric, AsIntegerRoundsTiesToEven) {
  TPDFStructure A;
  struct Case { double In; std::int32_t Out; };
  // Ties go to the even neighbour, values beyond the int32 range saturate at its bounds, and NaN
  // gives 0.
  for (Case C : {Case{2.5, 2}, Case{3.5, 4}, Case{-0.5, 0}, Case{-1.5, -2}, Case{2.4999, 2}, Case{1e12, 2147483647},
                 Case{-1e12, -2147483647 - 1}, Case{std::nan(""), 0}})
    EXPECT_EQ(A.NewNumeric(C.In)->AsInteger(), C.Out) << C.In;
}

TEST(Reference, ResolvesThroughTheArenaCallbackOnly) {
  TPDFStructure Lone;
  // An arena with no lookup callback cannot resolve anything.
  EXPECT_EQ(Lone.NewIndirectRef(1, 0)->Obj(), nullptr);  // no document: nothing
  TTable T;
  T.Objects[5] = T.Arena.NewBoolean(true);
  EXPECT_EQ(Dump(T.Arena.NewIndirectRef(5, 0)->Obj()), "true");
  EXPECT_EQ(Dump(T.Arena.NewIndirectRef(5, 3)->Obj()), "true");  // generation not compared
  EXPECT_EQ(T.Arena.NewIndirectRef(6, 0)->Obj(), nullptr);
  EXPECT_EQ(PDFResolveAs<TPDFBoolean>(T.Arena.NewIndirectRef(5, 0))->AsBoolean(), true);
  // PDFResolveAs returns nullptr when the resolved object is of another class.
  EXPECT_EQ(PDFResolveAs<TPDFNumeric>(T.Arena.NewIndirectRef(5, 0)), nullptr);
}

TEST(TextString, DecodesByByteOrderMarkElsePDFDocEncoding) {
  struct Case { std::string Bytes; std::u16string Text; };
  // A leading FE FF is read as big-endian UTF-16 and FF FE as little-endian. Any other text maps
  // byte by byte through PDFDocEncoding.
  const Case Cases[] = {
      {"\x18", u"\u02D8"},
      {"A", u"A"},
      {"\x80\x9E\xA0\xE9", u"\u2022\u017E\u20AC\u00E9"},
      {"\xFE\xFF\x00\x41\x4E\x2D"s, u"A\u4E2D"},
      {"\xFF\xFE\x41\x00\x2D\x4E"s, u"A\u4E2D"},
      {"\xFE\xFF\x00\x41\x00"s, u"A"},  // odd last byte ignored
      {"\xFE\xFF", u""},
  };
  TPDFStructure A;
  for (const Case& C : Cases) EXPECT_EQ(A.NewString(C.Bytes)->AsTextString(), C.Text) << test::Bytes(C.Bytes);
}

TEST(TextString, EncodesPDFDocEncodingWhenPossible) {
  struct Case { std::u16string Text; std::string Bytes; };
  // The single-byte encoding is used only when every character has a byte in it. Otherwise the
  // text becomes big-endian UTF-16 with its byte order mark. Either way the string stays literal.
  const Case Cases[] = {
      {u"A\u00E9\u20AC\u02D8", "A\xE9\xA0\x18"},
      {u"A\u4E2D", std::string("\xFE\xFF\x00\x41\x4E\x2D", 6)},
      {u"\u0018", std::string("\xFE\xFF\x00\x18", 4)},  // the control code itself has no byte
  };
  TPDFStructure A;
  for (const Case& C : Cases) {
    TPDFString* S = A.NewTextString(C.Text);
    EXPECT_EQ(S->AsString(), C.Bytes);
    EXPECT_EQ(S->AsTextString(), C.Text);
    EXPECT_EQ(S->StringMode(), smLiteral);
  }
  EXPECT_EQ(UTF16ToUTF8(u"A\u00E9\u4E2D\U0001F600"), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(Output, NumbersWithPrecision) {
  struct Case { double Value; int Decimals; const char* Text; };
  // Values that round to zero print as "0" with no sign, and trailing zeros are stripped
  // (123456.78901 at 4 decimals gives 123456.7890, then 123456.789). Large values print without an
  // exponent, 0 and negative decimals round to whole numbers with ties to even, and NaN and
  // infinity print as 0.
  const Case Cases[] = {
      {0.00001, 4, "0"},   {1.5, 4, "1.5"},     {-0.25, 4, "-0.25"}, {3, 4, "3"},
      {-3, 4, "-3"},       {0.05, 4, "0.05"},   {-0.00004, 4, "0"},  {123456.78901, 4, "123456.789"},
      {612, 4, "612"},     {1e20, 4, "100000000000000000000"}, {-2e19, 2, "-20000000000000000000"},
      {2.5, 0, "2"},       {3.7, 0, "4"},       {-3.5, -1, "-4"},    {0.123456, 6, "0.123456"},
      {std::nan(""), 4, "0"}, {INFINITY, 4, "0"},
  };
  for (const Case& C : Cases) {
    // A fresh arena per case, because the precision is an arena setting.
    TPDFStructure A;
    A.PDFPrecNum = C.Decimals;
    EXPECT_EQ(A.NewNumeric(C.Value)->Output(), C.Text) << C.Value << " with " << C.Decimals;
  }
}

TEST(Output, NumbersIgnoreTheLocale) {
  // The window runs under German locales; a decimal comma would corrupt every writer.
  const char* Old = std::setlocale(LC_ALL, nullptr);
  // The name is copied at once, since the pointer setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string Saved = Old ? Old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE")) GTEST_SKIP() << "no de_DE locale";
  TPDFStructure A;
  EXPECT_EQ(A.NewNumeric(-1.25)->Output(), "-1.25");
  EXPECT_EQ(Dump(A.Decode("3.5")), "3.5");
  // EXPECT failures do not return early, so the saved locale is always restored for later tests.
  std::setlocale(LC_ALL, Saved.c_str());
}

TEST(Output, ScalarForms) {
  TPDFStructure A;
  struct Case { TPDFObject* O; std::string Text; };
  const Case Cases[] = {
      {A.NewNull(), "null"},
      {A.NewBoolean(true), "true"},
      {A.NewBoolean(false), "false"},
      {A.NewName("A B"), "/A#20B"},
      {A.NewName("#%()/<>[]{}"), "/#23#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
      {A.NewName(std::string("a\0\x7F\x80\xFFz", 6)), "/a#00#7F#80#FFz"},
      {A.NewName(""), "/"},
      {A.NewString("a\b\t\n\f\r()\\\x01z"), "(a\\b\\t\\n\\f\\r\\(\\)\\\\\x01z)"},
      {A.NewString("\x01\xAB", smHex), "<01AB>"},
      {A.NewIndirectRef(12, 3), "12 3 R"},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.O->Output(), C.Text);
}

TEST(Output, Containers) {
  TPDFStructure A;
  A.OldFormat = false;
  struct Case { const char* Source; const char* Text; };
  // In the new format a dictionary with one entry stays on one line, and more entries go one per
  // line. A dictionary always ends with a newline, even inside an array.
  const Case Cases[] = {
      {"<<>>", "<< >>\n"},
      {"<</A 1>>", "<< /A 1 >>\n"},
      {"<</A 1/B(x)>>", "<<\n/A 1\n/B (x)\n>>\n"},
      {"[1 2/x]", "[ 1 2 /x ]"},
      {"[<</A 1>> 2]", "[ << /A 1 >>\n2 ]"},
      {"[]", "[ ]"},
  };
  for (const Case& C : Cases) EXPECT_EQ(A.Decode(C.Source)->Output(), C.Text) << C.Source;
  A.OldFormat = true;
  EXPECT_EQ(A.Decode("<</A 1>>")->Output(), "<<\n/A 1\n>>\n");
  // After Clear the output settings hold these defaults.
  A.Clear();
  EXPECT_TRUE(A.OldFormat);
  EXPECT_EQ(A.PDFPrecNum, 4);
  EXPECT_EQ(A.PDFPrecision, "0.0000");
}

TEST(Output, LongArraysBreakLines) {
  TPDFStructure A;
  std::string Src = "[";
  // One hundred five-character items would make a 500-character line. The output must break it so
  // no line exceeds 90 characters, and the broken text must decode to the same array.
  for (int I = 0; I < 100; ++I) Src += "1000 ";
  Src += "]";
  const std::string Text = A.Decode(Src)->Output();
  std::size_t Line = 0;
  for (char C : Text) {
    Line = C == '\n' ? 0 : Line + 1;
    EXPECT_LE(Line, 90u);
  }
  EXPECT_EQ(Dump(A.Decode(Text)), Dump(A.Decode(Src)));
}

TEST(Output, StreamAndRoundTrip) {
  TPDFStructure A;
  A.OldFormat = false;
  TPDFStream* S = A.NewStream("abc", false);
  // The Length entry is filled in from the stream data.
  EXPECT_EQ(S->Output(), "<< /Length 3 >>\nstream\nabc\nendstream");
  const char* Samples[] = {
      "<</Type/Page/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>",
      "[(a\\)b\\\\) <00FF> /A#20B#23 -0.25 1.5 true false null [[ ]] << >> 7 0 R]",
  };
  for (const char* Src : Samples) {
    TPDFObject* O = A.Decode(Src);
    EXPECT_EQ(Dump(A.Decode(O->Output())), Dump(O)) << Src;
  }
}

TEST(Output, CycleBuiltByEditingIsWrittenAsBug) {
  TPDFStructure A;
  auto* D = A.NewDictionary();
  auto* Arr = A.NewArray();
  D->Add("Self", Arr);
  Arr->Add(D);
  // Output writes a "% bug" marker where the cycle would recurse, instead of looping forever.
  EXPECT_NE(D->Output().find("% bug"), std::string::npos);
  EXPECT_TRUE(D->HasChanged());  // the walk stops at the nesting limit
}

TEST(Arena, RemoveObjectRules) {
  TPDFStructure A;
  TPDFName* Common = A.NewCommonName("Type");
  EXPECT_TRUE(Common->IsCommon());
  // Common names are shared, so RemoveObject refuses them and they stay findable.
  EXPECT_FALSE(A.RemoveObject(Common));
  EXPECT_EQ(A.FindName("Type"), Common);  // still alive

  auto* Arr = PDFAs<TPDFArray>(A.Decode("[1 2]"));
  TPDFObject* Item = Arr->Items(0);
  EXPECT_FALSE(A.RemoveObject(Item));      // still a child of the array
  const std::size_t Count = A.GetObjectCount();
  // Only after the array lets go of the item can it be removed, which frees exactly one object.
  Arr->Delete(0);
  EXPECT_TRUE(A.RemoveObject(Item));
  EXPECT_EQ(A.GetObjectCount(), Count - 1);
  EXPECT_FALSE(A.RemoveObject(Item));      // gone already

  TPDFStructure Other;
  // Objects from another arena are refused, and out-of-range indices on either side give nullptr.
  EXPECT_FALSE(A.RemoveObject(Other.NewNull()));
  EXPECT_EQ(A.GetObject(-1), nullptr);
  EXPECT_EQ(A.GetObject(static_cast<std::int64_t>(A.GetObjectCount())), nullptr);
}

TEST(Arena, PurgeFreesTheTreeButNotSharedParts) {
  TPDFStructure A;
  auto* Shared = A.NewNumeric(1);
  auto* Keep = A.NewArray({Shared});
  auto* D = A.NewDictionary();
  D->Add("Type", A.NewName("X"));
  D->Add("Kids", A.NewArray({Shared, A.NewNumeric(2)}));
  const std::size_t Before = A.GetObjectCount();
  D->Purge();
  // dictionary, the name X, the Kids key and array and the 2 are freed; Type stays
  // (common), the shared number stays (held by Keep).
  EXPECT_EQ(A.GetObjectCount(), Before - 5);
  EXPECT_EQ(Keep->Items(0), Shared);
  EXPECT_NE(A.FindName("Type"), nullptr);
}

TEST(Arena, CommonNamesAreSharedAndReuseTheFirstInArenaOrder) {
  TPDFStructure A;
  // A name decoded from text is not common until NewCommonName promotes it and returns that same
  // object.
  A.Decode("<</Type/Pages>>");
  TPDFName* First = A.FindName("Type");
  ASSERT_NE(First, nullptr);
  EXPECT_FALSE(First->IsCommon());
  EXPECT_EQ(A.NewCommonName("Type"), First);
  EXPECT_TRUE(First->IsCommon());
  auto* D1 = A.NewDictionary();
  auto* D2 = A.NewDictionary();
  D1->Add("Length", A.NewNumeric(1));
  D2->Add("Length", A.NewNumeric(2));
  // Keys added with Add share one name object between dictionaries.
  EXPECT_EQ(D1->Entries()[0].Key, D2->Entries()[0].Key);
  // Custom is not pooled: each call gives a new object.
  EXPECT_NE(A.NewCommonName("Custom"), A.NewCommonName("Custom"));
  First->SetTo("Other");  // no longer the value: a new lookup finds another one
  TPDFName* Next = A.NewCommonName("Type");
  EXPECT_NE(Next, First);
  EXPECT_EQ(Next->Value(), "Type");
}

TEST(Arena, ChangedFlagsAndIndirectMarks) {
  TPDFStructure A;
  TPDFObject* O = A.Decode("<</A[1 2]>>");
  // A freshly decoded object starts unchanged. Editing the nested array marks the outer dictionary
  // changed as well, and new objects start out changed.
  EXPECT_FALSE(O->HasChanged());
  PDFAs<TPDFArray>(PDFAs<TPDFDictionary>(O)->FindValueByKeyName("A"))->Add(A.NewNull());
  EXPECT_TRUE(O->HasChanged());  // a changed child counts
  EXPECT_TRUE(A.NewNull()->HasChanged());

  std::int32_t Next = 10;
  // MakeIndirect takes its number and generation from this callback. An arena without one returns
  // nullptr.
  A.SetOnNewIndObj([&](TPDFObject*, std::int32_t& Num, std::int32_t& Gen) { Num = Next++; Gen = 0; });
  TPDFIndRef* R = A.MakeIndirect(O);
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->Output(), "10 0 R");
  EXPECT_TRUE(O->IsIndirect());
  EXPECT_EQ(O->IndObjNum(), 10);
  TPDFStructure Lone;
  EXPECT_EQ(Lone.MakeIndirect(Lone.NewNull()), nullptr);
}

TEST(Arena, ShiftIndRefAndStringWalk) {
  TPDFStructure A;
  TPDFObject* O = A.Decode("<</A[1 0 R (s)]/B<</C 2 0 R/D<61>>>>>");
  // ShiftIndRef adds the offset to every reference number in the tree, so 1 becomes 101 and 2
  // becomes 102.
  O->ShiftIndRef(100);
  EXPECT_EQ(Dump(O), "{/A [101 0 R s\"s\"] /B {/C 102 0 R /D h\"a\"}}");
  TPDFStream* S = A.NewStreamWithDict(A.NewDictionary(), "data");
  S->Dictionary()->Add("K", O);
  S->SetChanged(false);
  std::string Seen;
  // The walk visits the stream data first, then every string in entry order, and lets the callback
  // rewrite the bytes in place.
  PDFForEachStringAndStream(S, [&](TPDFObject&, std::string& Bytes) {
    Seen += Bytes + ";";
    Bytes = "x" + Bytes;
  });
  EXPECT_EQ(Seen, "data;s;a;");
  EXPECT_EQ(S->Stream(), "xdata");
  EXPECT_EQ(Dump(O), "{/A [101 0 R s\"xs\"] /B {/C 102 0 R /D h\"xa\"}}");
}

TEST(Arena, SharedChildrenAreWalkedOnce) {
  TPDFStructure A;
  auto* Ref = A.NewIndirectRef(1, 0);
  auto* Arr = A.NewArray({Ref, Ref});
  auto* D = A.NewDictionary();
  D->Add("A", Arr);
  D->Add("B", Arr);
  D->ShiftIndRef(10);
  // The array appears under two keys and holds the reference twice. Walking shared children once
  // means 1 + 10 = 11, not 41.
  EXPECT_EQ(Ref->ObjNum(), 11);  // shifted once, not four times
  const std::size_t Before = A.GetObjectCount();
  D->Purge();  // the shared array and reference are freed once
  EXPECT_EQ(A.GetObjectCount(), Before - 5);
}

TEST(Array, EditingAndMatching) {
  TPDFStructure A;
  auto* Arr = PDFAs<TPDFArray>(A.Decode("[1 /a (s) 3 0 R]"));
  // Move(0, 3) takes the first item out and reinserts it as the last.
  Arr->Move(0, 3);
  EXPECT_EQ(Dump(Arr), "[/a s\"s\" 3 0 R 1]");
  // Inserting at index Count appends. Any index past that is ignored.
  Arr->Insert(4, A.NewBoolean(true));
  Arr->Insert(9, A.NewBoolean(false));  // out of range: ignored
  Arr->Replace(0, A.NewName("b"));
  EXPECT_EQ(Dump(Arr), "[/b s\"s\" 3 0 R 1 true]");
  // Matching compares by value, so a new reference with the same numbers finds index 2 and a new
  // string "s" finds index 1.
  EXPECT_EQ(Arr->ItemIndexMatch(A.NewIndirectRef(3, 0)), 2);
  EXPECT_EQ(Arr->ItemIndexMatch(A.NewString("s")), 1);
  EXPECT_FALSE(Arr->HasMatchingChild(A.NewNumeric(2)));
  EXPECT_FALSE(Arr->AllItemsNumeric());
  EXPECT_TRUE(PDFAs<TPDFArray>(A.Decode("[1 2.5 -3]"))->AllItemsNumeric());
  EXPECT_EQ(Arr->Items(5), nullptr);
  EXPECT_EQ(Arr->Items(-1), nullptr);
}

TEST(Rectangle, OrdersCornersAndRejectsMalformedArrays) {
  TPDFStructure A;
  // Corners are sorted, so [612 792 0 -10] gives left 0, bottom -10, right 612 and top 792. The
  // height is 792 - (-10) = 802. After SetTop(800) it becomes 810.
  TPDFRectangle R(PDFAs<TPDFArray>(A.Decode("[612 792 0 -10]")));
  ASSERT_TRUE(R.IsRectangle());
  EXPECT_EQ(R.Left(), 0);
  EXPECT_EQ(R.Bottom(), -10);
  EXPECT_EQ(R.Right(), 612);
  EXPECT_EQ(R.Top(), 792);
  EXPECT_EQ(R.GetDimension(pdWidth), 612);
  EXPECT_EQ(R.GetDimension(pdHeight), 802);
  R.SetTop(800);
  EXPECT_EQ(R.Height(), 810);
  // Rejected arrays have three or five items, a name, or a reference among four items. A rejected
  // rectangle reports a zero width.
  for (const char* Bad : {"[0 0 612]", "[0 0 612 792 1]", "[0 0 612 /x]", "[0 0 612 1 0 R]"}) {
    TPDFRectangle B(PDFAs<TPDFArray>(A.Decode(Bad)));
    EXPECT_FALSE(B.IsRectangle()) << Bad;
    EXPECT_EQ(B.Width(), 0);
  }
  EXPECT_FALSE(TPDFRectangle(nullptr).IsRectangle());
}

TEST(NameTree, CollectsLeavesThroughKidsAndFindsTheLastMatch) {
  TTable T;
  // Node 2 has kids 3 and 4. Node 4 has Kids, so its Names are skipped, and its kid loops back to
  // node 2. The root names node 2 twice and the unknown 99, yet only leaves 3 and 5 are collected.
  T.Objects[2] = T.Parse("<</Kids[3 0 R 4 0 R]>>");
  T.Objects[3] = T.Parse("<</Names[(a) 10 0 R (b) 11 0 R (c) 5]>>");
  T.Objects[4] = T.Parse("<</Names[(a) 12 0 R (d) 13 0 R] /Kids[2 0 R]>>");  // has Kids: not a leaf
  T.Objects[5] = T.Parse("<</Names[(a) 14 0 R]>>");
  auto* Root = T.Dict("<</Kids[2 0 R 5 0 R 2 0 R 99 0 R]>>");
  TPDFNameTree Tree(T.Arena, Root);
  EXPECT_EQ(Tree.Arrays().size(), 2u);  // nodes 3 and 5; node 2 is read once
  // a appears in leaves 3 and 5. The later leaf wins, giving 14 0 R.
  EXPECT_EQ(Dump(Tree.FindKey("a")), "14 0 R");
  EXPECT_EQ(Dump(Tree.FindKey("b")), "11 0 R");
  EXPECT_EQ(Tree.FindKey("c"), nullptr);  // value is not a reference
  EXPECT_FALSE(Tree.HasKey("d"));
  // Four keys: a, b and c from node 3 plus a from node 5. Index 3 is node 5's a, and index 4 is
  // past the end.
  EXPECT_EQ(Tree.KeyCount(), 4u);
  EXPECT_EQ(Tree.KeyName(3), "a");
  EXPECT_EQ(Tree.KeyName(4), "");
  Tree.DeleteKey("a");
  // DeleteKey removes both a entries, leaving b and c.
  EXPECT_EQ(Tree.KeyCount(), 2u);
  EXPECT_EQ(Dump(Tree.FindKey("a")), "<nothing>");
  Tree.AddKey("z", T.Arena.NewIndirectRef(20, 0));
  EXPECT_EQ(Dump(Tree.FindKey("z")), "20 0 R");

  auto* Empty = T.Arena.NewDictionary();
  TPDFNameTree Fresh(T.Arena, Empty);
  // A tree built on an empty dictionary adds an empty Names array to it.
  EXPECT_EQ(Dump(Empty), "{/Names []}");
  EXPECT_EQ(Fresh.KeyCount(), 0u);
}

}  // namespace
}  // namespace rastelle
