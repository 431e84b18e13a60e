/*
 * Embeds the resource blob into a read-only section of the binary with an assembler .incbin, looks
 * entries up by id in the blob's header table, and inflates the chosen zlib stream with uncompress
 * on each request. Nothing is cached: every LoadFontResource call scans the table and decompresses
 * again. It also maps the predefined CMap names to their resource ids by position in kNames.
 */
#include "pdf/fonts/PDFFontResources.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

// The blob: "RSTLRES1", a 32-bit count, then per resource (id, offset, compressed size,
// raw size) as little-endian 32-bit values, then the zlib streams.
asm(".pushsection .rodata.rastelle_font_resources,\"a\",@progbits\n"
    "# sha256 " RASTELLE_FONT_RESOURCES_SHA "\n"
    ".balign 16\n"
    ".globl rastelle_font_resources_begin\n"
    ".hidden rastelle_font_resources_begin\n"
    "rastelle_font_resources_begin:\n"
    ".incbin \"" RASTELLE_FONT_RESOURCES_FILE "\"\n"
    ".globl rastelle_font_resources_end\n"
    ".hidden rastelle_font_resources_end\n"
    "rastelle_font_resources_end:\n"
    ".byte 0\n"
    ".popsection\n");

// The asm block above defines both labels, and they span exactly the included file: the end label
// comes before the trailing padding byte.
extern "C" const unsigned char rastelle_font_resources_begin[];
extern "C" const unsigned char rastelle_font_resources_end[];

namespace rastelle {

namespace {

// Position fixes the resource id: kNames[i] is resource kFirstPredefinedCMapResource + i, so
// "78-EUC-H" is 11001. Inserting or reordering a name shifts the id of every later name.
constexpr std::array<std::string_view, kPredefinedCMapCount> kNames = {
    "78-EUC-H", "78-EUC-V", "78-H", "78-RKSJ-H", "78-RKSJ-V", "78-V", "78ms-RKSJ-H", "78ms-RKSJ-V",
    "83pv-RKSJ-H", "90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V", "90pv-RKSJ-H",
    "90pv-RKSJ-V", "Add-H", "Add-RKSJ-H", "Add-RKSJ-V", "Add-V", "Adobe-CNS1-0", "Adobe-CNS1-1",
    "Adobe-CNS1-2", "Adobe-CNS1-3", "Adobe-CNS1-4", "Adobe-CNS1-5", "Adobe-CNS1-6", "Adobe-GB1-0",
    "Adobe-GB1-1", "Adobe-GB1-2", "Adobe-GB1-3", "Adobe-GB1-4", "Adobe-GB1-5", "Adobe-Japan1-0",
    "Adobe-Japan1-1", "Adobe-Japan1-2", "Adobe-Japan1-3", "Adobe-Japan1-4", "Adobe-Japan1-5",
    "Adobe-Japan1-6", "Adobe-Korea1-0", "Adobe-Korea1-1", "Adobe-Korea1-2", "B5-H", "B5-V", "B5pc-H",
    "B5pc-V", "CNS-EUC-H", "CNS-EUC-V", "CNS1-H", "CNS1-V", "CNS2-H", "CNS2-V", "ETen-B5-H",
    "ETen-B5-V", "ETenms-B5-H", "ETenms-B5-V", "ETHK-B5-H", "ETHK-B5-V", "EUC-H", "EUC-V", "Ext-H",
    "Ext-RKSJ-H", "Ext-RKSJ-V", "Ext-V", "GB-EUC-H", "GB-EUC-V", "GB-H", "GB-V", "GBK-EUC-H",
    "GBK-EUC-V", "GBK2K-H", "GBK2K-V", "GBKp-EUC-H", "GBKp-EUC-V", "GBpc-EUC-H", "GBpc-EUC-V",
    "GBT-EUC-H", "GBT-EUC-V", "GBT-H", "GBT-V", "GBTpc-EUC-H", "GBTpc-EUC-V", "H", "Hankaku",
    "Hiragana", "HKdla-B5-H", "HKdla-B5-V", "HKdlb-B5-H", "HKdlb-B5-V", "HKgccs-B5-H", "HKgccs-B5-V",
    "HKm314-B5-H", "HKm314-B5-V", "HKm471-B5-H", "HKm471-B5-V", "HKscs-B5-H", "HKscs-B5-V",
    "Identity-H", "Identity-V", "Katakana", "KSC-EUC-H", "KSC-EUC-V", "KSC-H", "KSC-Johab-H",
    "KSC-Johab-V", "KSC-V", "KSCms-UHC-H", "KSCms-UHC-HW-H", "KSCms-UHC-HW-V", "KSCms-UHC-V",
    "KSCpc-EUC-H", "KSCpc-EUC-V", "NWP-H", "NWP-V", "RKSJ-H", "RKSJ-V", "Roman", "UniCNS-UCS2-H",
    "UniCNS-UCS2-V", "UniCNS-UTF16-H", "UniCNS-UTF16-V", "UniCNS-UTF32-H", "UniCNS-UTF32-V",
    "UniCNS-UTF8-H", "UniCNS-UTF8-V", "UniGB-UCS2-H", "UniGB-UCS2-V", "UniGB-UTF16-H", "UniGB-UTF16-V",
    "UniGB-UTF32-H", "UniGB-UTF8-H", "UniGB-UTF8-V", "UniJIS-UCS2-H", "UniJIS-UCS2-HW-H",
    "UniJIS-UCS2-HW-V", "UniJIS-UCS2-V", "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniJIS-UTF32-H",
    "UniJIS-UTF32-V", "UniJIS-UTF8-H", "UniJIS-UTF8-V", "UniJIS2004-UTF16-H", "UniJIS2004-UTF16-V",
    "UniJIS2004-UTF32-H", "UniJIS2004-UTF32-V", "UniJIS2004-UTF8-H", "UniJIS2004-UTF8-V",
    "UniJISPro-UCS2-HW-V", "UniJISPro-UCS2-V", "UniJISPro-UTF8-V", "UniJISX0213-UTF32-H",
    "UniJISX0213-UTF32-V", "UniJISX02132004-UTF32-H", "UniJISX02132004-UTF32-V", "UniKS-UCS2-H",
    "UniKS-UCS2-V", "UniKS-UTF16-H", "UniKS-UTF16-V", "UniKS-UTF32-H", "UniKS-UTF32-V", "UniKS-UTF8-H",
    "UniKS-UTF8-V", "V", "WP-Symbol"};

// Assembled byte by byte, so the result is little-endian whatever the host order, and unaligned
// pointers are fine.
std::uint32_t ReadU32(const unsigned char* P) {
  return std::uint32_t{P[0]} | (std::uint32_t{P[1]} << 8) | (std::uint32_t{P[2]} << 16) |
         (std::uint32_t{P[3]} << 24);
}

struct TResourceEntry {
  std::uint32_t Offset = 0, Size = 0, RawSize = 0;
};

// Checks the 8-byte magic and the 12-byte header on each call, then scans the 16-byte entries
// linearly. The first entry whose id matches wins.
std::optional<TResourceEntry> FindEntry(int Id) {
  const unsigned char* Blob = rastelle_font_resources_begin;
  const std::size_t BlobSize = static_cast<std::size_t>(rastelle_font_resources_end - rastelle_font_resources_begin);
  if (BlobSize < 12 || std::memcmp(Blob, "RSTLRES1", 8) != 0) return std::nullopt;
  const std::uint32_t Count = ReadU32(Blob + 8);
  // The count may not claim more entries than the bytes after the header can hold. For a 100-byte
  // blob that is (100 - 12) / 16 = 5.
  if (Count > (BlobSize - 12) / 16) return std::nullopt;
  for (std::uint32_t I = 0; I < Count; ++I) {
    const unsigned char* E = Blob + 12 + std::size_t{I} * 16;
    if (ReadU32(E) != static_cast<std::uint32_t>(Id)) continue;
    TResourceEntry Entry{ReadU32(E + 4), ReadU32(E + 8), ReadU32(E + 12)};
    // Written as Size > BlobSize - Offset, not Offset + Size > BlobSize, so the check itself
    // cannot wrap around 32 bits.
    if (Entry.Offset > BlobSize || Entry.Size > BlobSize - Entry.Offset) return std::nullopt;
    return Entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LoadFontResource(int Id) {
  const auto Entry = FindEntry(Id);
  if (!Entry) return std::nullopt;
  // The output is sized from the stored raw size. uncompress fails rather than writing past it
  // when the stream inflates to more.
  std::string Out(Entry->RawSize, '\0');
  uLongf OutSize = Entry->RawSize;
  const int Rc = uncompress(reinterpret_cast<Bytef*>(Out.data()), &OutSize,
                            rastelle_font_resources_begin + Entry->Offset, Entry->Size);
  // A stream that inflates to fewer bytes than recorded is also rejected, so a caller never gets a
  // partly filled buffer.
  if (Rc != Z_OK || OutSize != Entry->RawSize) return std::nullopt;
  return Out;
}

const std::array<std::string_view, kPredefinedCMapCount>& PredefinedCMapNames() { return kNames; }

// The names are not in byte order ("ETen-B5-H" comes before "ETHK-B5-H"), so a binary search would
// miss names and the lookup scans linearly. Matching is exact and case-sensitive.
int FindPredefinedCMap(std::string_view Name) {
  for (std::size_t I = 0; I < kNames.size(); ++I)
    if (kNames[I] == Name) return kFirstPredefinedCMapResource + static_cast<int>(I);
  return -1;
}

}  // namespace rastelle
