// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/import_files.h"

#include <map>
#include <new>
#include <set>
#include <system_error>
#include <unordered_map>

#include "checker/utf8_text.h"
#include "import/readers.h"
#include "import/study_lines.h"
#include "study/file_access.h"
#include "study/folder_names.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Turns files of cards from other programs into studies in the library and words the outcome. Each
// input is read whole, given to a reader chosen by its bytes, planned deck by deck into study
// texts and free names, and only then added to a NewFiles. That NewFiles and the set of planned
// paths last for the whole run: the first gives the files their names after the last input, the
// second keeps inputs from choosing the same names until then. A dry run takes the same path but
// adds nothing. An ImportError becomes the error text of its own input, and the next input is
// still tried.
constexpr std::string_view kUndrawable =
    "cards with characters that no installed font draws, until a font for them is installed";

// Whether `text` holds a character that `drawable` says no font draws.
bool HasCharacterNoFontDraws(std::string_view text, const std::function<bool(char32_t)>& drawable) {
    // Without a callback nothing is asked and no card is counted; calling an empty std::function
    // would throw std::bad_function_call.
    if (!drawable) {
        return false;
    }
    bool found = false;
    // The test of `found` comes first, so `drawable`, which can be slow, is not asked again once
    // one character has failed.
    ForEachNonAscii(text, [&](std::size_t, CodePoint c) { found = found || !drawable(c.value); });
    return found;
}

// The biggest file taken: a package with its pictures is read whole.
constexpr std::size_t kLargestInputBytes = std::size_t{2} << 30;

constexpr std::string_view kMissingPicture = "pictures the file names but does not hold";
constexpr std::string_view kForeignPicture =
    "pictures in a format Larkspan may not show (only JPEG, PNG, GIF and BMP are copied)";

bool LooksLikeXml(std::string_view bytes) {
    // A UTF-8 byte order mark is not white space to find_first_not_of, so it has to go before the
    // search for the first `<`.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    // The npos test must come first: for bytes that are all white space, substr(npos) would throw
    // std::out_of_range.
    return start != std::string_view::npos && bytes.substr(start).starts_with("<");
}

bool XmlRootIs(std::string_view bytes, std::string_view root) {
    // The root element is the first one after the prolog, comments and
    // the document type.
    std::size_t at = 0;
    while ((at = bytes.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = bytes.substr(at + 1);
        if (rest.starts_with("?") || rest.starts_with("!")) {
            // One step past this `<`, or find would return the same place for ever.
            ++at;
            continue;
        }
        // The element's name has to end where `root` ends: `<kvtml>` and `<kvtml version="2.0">`
        // match, `<kvtmlx>` does not. The size test keeps the index within the bytes when they
        // stop right after the name.
        return rest.starts_with(root) &&
               (rest.size() == root.size() ||
                std::string_view(" \t\r\n/>").find(rest[root.size()]) != std::string_view::npos);
    }
    return false;
}

// Text, as far as the first few kilobytes tell: a NUL only where UTF-16
// puts them, and few other control bytes.
bool LooksLikeText(std::string_view bytes) {
    const std::string_view start = bytes.substr(0, 4096);
    // A UTF-16 byte order mark settles the question before any counting. Text in a script outside
    // Latin has few zero bytes in UTF-16, and the counts below would turn it away.
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
        return true;
    }
    long zeros = 0;
    long controls = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const auto b = static_cast<unsigned char>(start[i]);
        zeros += b == 0;
        // Zeros are left out because they have a count of their own; in UTF-16 text they would use
        // up the allowance for control bytes. Tab, line feed, carriage return and form feed (0x0C)
        // belong to ordinary text.
        controls += b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0 && b != 0x0C;
    }
    // UTF-16 without a byte order mark: a zero in every other byte.
    const bool utf16 = zeros * 3 > static_cast<long>(start.size());
    // "abcd" in UTF-16 has 4 zeros in 8 bytes, and 12 > 8 passes; one zero in 100 bytes, 3 against
    // 100, does not. The added 20 lets even a very short text hold one control byte; for a full
    // 4096 bytes the limit is 4116 / 20, so 205.
    return (zeros == 0 || utf16) && controls * 20 <= static_cast<long>(start.size()) + 20;
}

// Words the refusal for bytes that failed the test for text. Kinds a user may well pick by mistake
// are told by their first bytes and named; the last sentence serves for the rest and lists what
// can be read.
std::string KindOfOtherFile(std::string_view bytes) {
    if (bytes.empty()) {
        return "the file is empty";
    }
    if (bytes.starts_with("%PDF")) {
        return "this is a PDF document, not a file of cards";
    }
    if (IsPictureLarkspanShows(bytes)) {
        return "this is a picture, not a file of cards";
    }
    if (bytes.starts_with("\x28\xB5\x2F\xFD")) {
        return "this is a file compressed with Zstandard, not a file of cards";
    }
    return "this is no kind of file larkspan-import reads (CSV or TSV text, KVTML, an Anki "
           "package or Mnemosyne's cards)";
}

// The kind of file that `input`'s name says it is, when that kind is never
// text; empty otherwise.
std::string NamedFormat(const fs::path& input) {
    std::string extension = input.extension().string();
    // Only A to Z are changed, without asking the locale, so ".APKG" is met as ".apkg" and the
    // bytes of other letters stay as they are.
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (extension == ".apkg" || extension == ".colpkg") {
        return "an Anki package";
    }
    if (extension == ".anki2" || extension == ".anki21" || extension == ".anki21b") {
        return "an Anki collection";
    }
    if (extension == ".cards") {
        return "Mnemosyne's cards";
    }
    return {};
}

// Chooses the reader by content, in an order that matters: the signatures of ZIP and SQLite first,
// then XML by its root element, then the test for text. Delimited text has no signature, so it can
// only be what is left. A refusal is thrown as an ImportError, whose words ImportOne puts into the
// summary.
ImportedSource ReadAny(std::string bytes, const fs::path& input, const ImportOptions& options) {
    const std::string title = input.stem().string();
    if (ZipArchive::LooksLikeZip(bytes)) {
        auto archive = std::make_shared<ZipArchive>(std::move(bytes), options.mostUnpackedBytes);
        // The names inside the archive tell the packages apart. The Anki names are tried first, so
        // an archive that also holds a cards.xml goes to the Anki reader.
        if (archive->Has("collection.anki21b") || archive->Has("collection.anki21") ||
            archive->Has("collection.anki2")) {
            return ReadAnkiPackage(std::move(archive));
        }
        if (archive->Has("cards.xml")) {
            return ReadMnemosyneCards(std::move(archive), title);
        }
        throw ImportError(
            "this ZIP archive holds neither an Anki collection nor Mnemosyne's "
            "cards");
    }
    // The length is given because the signature ends in a NUL: built from the literal alone, the
    // view would stop before it and compare 15 bytes instead of 16.
    if (bytes.starts_with(std::string_view("SQLite format 3\0", 16))) {
        return ReadAnkiCollection(std::move(bytes), {});
    }
    if (LooksLikeXml(bytes)) {
        if (XmlRootIs(bytes, "kvtml")) {
            return ReadKvtml(bytes, title, input.parent_path());
        }
        if (XmlRootIs(bytes, "openSM2sync")) {
            return ReadMnemosyneXml(bytes, title, {});
        }
        // An XML file of another kind is not a table of cards either.
        if (bytes.find("<?xml") != std::string::npos) {
            throw ImportError("this XML file is neither KVTML nor Mnemosyne's cards");
        }
    }
    if (!LooksLikeText(bytes)) {
        throw ImportError(KindOfOtherFile(bytes));
    }
    // Text may be a table of cards under any name, but not under the name
    // of a package or a database: such a file is damaged or of another kind,
    // and its lines made into cards would be nonsense.
    if (const std::string named = NamedFormat(input); !named.empty()) {
        throw ImportError("the file is named as " + named + " but holds plain text");
    }
    return ReadDelimitedText(std::move(bytes), title, input.parent_path());
}

std::string ReadFailureText(const fs::path& input) {
    // The failed read gives no reason, so the file is looked at again here. The limit has to be
    // the one ImportOne reads with, or a file refused for its size would not be reported as too
    // big.
    const ReadFailure failure = WhyNotRead(input, kLargestInputBytes);
    switch (failure.why) {
        case ReadFailure::Why::Missing:
            return "there is no such file";
        case ReadFailure::Why::Folder:
            return "this is a folder, not a file";
        case ReadFailure::Why::NotAFile:
            return "this is not a regular file";
        case ReadFailure::Why::TooBig:
            // The limit is 2 << 30, so shifting back by 30 gives the 2 of "2 GiB". A limit that is
            // no whole number of GiB would be shown rounded down.
            return "the file is bigger than larkspan-import reads (" +
                   std::to_string(kLargestInputBytes >> 30) + " GiB)";
        case ReadFailure::Why::Refused:
            break;
    }
    return "the file cannot be read" + (failure.detail.empty() ? "" : ": " + failure.detail);
}

// A study to be written, with the pictures it names.
struct PlannedStudy {
    WrittenStudy study;
    // The whole content of the study file: the title line, then the lines of its cards, each ended
    // by CR LF.
    std::string text;
    // Chosen together with study.file; AddStudy makes it on disk only when there are pictures to
    // put in it.
    fs::path pictureFolder;
    std::vector<std::pair<fs::path, std::string>> pictures;  // where, and the bytes
};

// The names earlier files of the same import took, and the ones this
// file has taken so far, which become theirs once it is written.
struct PlannedNames {
    // Refers to the run's own set, so these names must not outlive it. ImportOne adds `here` to
    // that set only after its last use of this object.
    const std::set<fs::path>& before;
    std::set<fs::path> here;

    bool Taken(const fs::path& path) const {
        // Looking at the disk is not enough: the studies of this run get their names there only
        // after the last input, and in a dry run they never do.
        return before.contains(path) || here.contains(path) || AnythingIsAt(path);
    }
};

// "NAME.qna", else "NAME (2).qna" and on, whose pictures folder is free too.
std::pair<fs::path, fs::path> FreeNames(const fs::path& library, const std::string& stem,
                                        PlannedNames& planned) {
    // With Verbs.qna already there, n = 1 fails and n = 2 tries "Verbs (2).qna" with a pictures
    // folder made from the same name. Study and folder must both be free, so that pictures left in
    // an old folder do not mix with those of the new study.
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
        const fs::path study = library / (name + ".qna");
        const fs::path pictures = library / kPicturesFolder / SafePathName(name);
        if (!planned.Taken(study) && !planned.Taken(pictures)) {
            // Both are reserved at once, so a second deck with the same title in this file moves
            // on to the next number.
            planned.here.insert(study);
            planned.here.insert(pictures);
            return {study, pictures};
        }
    }
}

std::string FreePictureName(const std::string& wanted, std::set<std::string>& used) {
    const fs::path path(wanted);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 1;; ++n) {
        // Serves source names that come out of SafePathName alike: a second "a.png" becomes "a
        // (2).png", with the extension kept last. The insert below tests and takes the name in one
        // step. `used` covers one study, as each has its own folder.
        const std::string name =
            n == 1 ? wanted : stem + " (" + std::to_string(n) + ")" + extension;
        if (used.insert(name).second) {
            return name;
        }
    }
}

// Appends a P- line to `text` for each picture and, the first time the study names it, puts its
// bytes into the plan. `copied` leads from the source's name to the file name chosen, so a picture
// on five cards is stored and counted once but gets five lines. A picture that cannot be had is
// tallied, and the card goes on without it.
void AddPictureLines(const std::vector<std::string>& names, ImportedSource& source,
                     PlannedStudy& plan, std::map<std::string, std::string>& copied,
                     std::set<std::string>& usedNames, FileImport& result, std::string& text) {
    for (const std::string& name : names) {
        auto found = copied.find(name);
        if (found == copied.end()) {
            std::optional<std::string> bytes =
                source.media ? source.media(name) : std::optional<std::string>();
            if (!bytes) {
                // Nothing is noted in `copied`, so a missing picture that three cards name is
                // looked up three times and tallied as 3.
                result.leftOut.Add(kMissingPicture);
                continue;
            }
            if (!IsPictureLarkspanShows(*bytes)) {
                result.leftOut.Add(kForeignPicture);
                continue;
            }
            const std::string fileName = FreePictureName(SafePathName(name), usedNames);
            plan.pictures.emplace_back(plan.pictureFolder / fileName, std::move(*bytes));
            found = copied.emplace(name, fileName).first;
        }
        // The path is relative to the library folder and joined with `/` on every platform, as in
        // "pictures/Verbs/a.png".
        const std::string relative = std::string(kPicturesFolder) + "/" +
                                     plan.pictureFolder.filename().string() + "/" + found->second;
        text.append("P-").append(relative).append("\r\n");
    }
}

void JoinInto(const std::vector<std::string>& lines, std::string& out) {
    for (const std::string& line : lines) {
        // Empty lines leave no double space: "a", "" and "b" join to "a b".
        if (!out.empty() && !line.empty()) {
            out += ' ';
        }
        out += line;
    }
}

// Makes at most one study of each deck, in memory only. The body, the picture names and the record
// of copies start afresh for each deck, because each study has a file and a pictures folder of its
// own.
std::vector<PlannedStudy> PlanStudies(ImportedSource& source, const ImportOptions& options,
                                      PlannedNames& planned, FileImport& result) {
    std::vector<PlannedStudy> plans;
    for (ImportedDeck& deck : source.decks) {
        PlannedStudy plan;
        std::map<std::string, std::string> copied;
        std::set<std::string> usedNames;
        std::string body;
        for (const ImportedCard& card : deck.cards) {
            std::string why;
            if (!CardIsComplete(card, why)) {
                result.dropped.Add(why);
                continue;
            }
            // Names are taken at the first complete card, so a deck without one reserves nothing.
            // They cannot wait longer: AddPictureLines builds its paths from plan.pictureFolder.
            if (plan.study.cards == 0) {
                const auto names =
                    FreeNames(options.libraryFolder, StudyFileStem(deck.title), planned);
                plan.study.file = names.first;
                plan.pictureFolder = names.second;
            }
            // Marks where this card's lines begin, so that the font check looks at them alone and
            // counts the card once, however many of its characters cannot be drawn.
            const std::size_t cardStart = body.size();
            std::string question;
            // The question is one step, so its lines are joined into a single Q- line, while each
            // answer gets its own A- line below.
            JoinInto(card.question, question);
            question = CardLineText(question, result.changed);
            // A card that asks with a picture alone still needs its step.
            body.append("Q-").append(question.empty() ? "(picture)" : question).append("\r\n");
            AddPictureLines(card.questionPictures, source, plan, copied, usedNames, result, body);
            for (const std::string& answer : card.answers) {
                std::string line = CardLineText(answer, result.changed);
                if (!line.empty()) {
                    body.append("A-").append(line).append("\r\n");
                }
            }
            AddPictureLines(card.answerPictures, source, plan, copied, usedNames, result, body);
            if (HasCharacterNoFontDraws(std::string_view(body).substr(cardStart),
                                        options.drawable)) {
                result.boxes.Add(kUndrawable);
            }
            ++plan.study.cards;
        }
        if (plan.study.cards == 0) {
            continue;
        }
        plan.study.title = TitleLineText(deck.title, result.changed);
        // The study still needs a first line when nothing is left of the deck's title. The file's
        // stem is known by now and tells the study apart, with its " (2)" if it got one.
        if (plan.study.title.empty()) {
            plan.study.title = plan.study.file.stem().string();
        }
        // Counts the picture files to be copied, not the P- lines that name them.
        plan.study.pictures = static_cast<long>(plan.pictures.size());
        plan.text = plan.study.title + "\r\n" + body;
        plans.push_back(std::move(plan));
    }
    return plans;
}

// Adds the study and its pictures to `files`, pictures first, so that no
// study is ever named before a picture it names: `files` names them in the
// order they were added, all flushed to disk at once.
std::string AddStudy(const PlannedStudy& plan, NewFiles& files, int group) {
    std::error_code error;
    // The folder is made only for a study with pictures, so that others leave no empty folder
    // behind.
    if (!plan.pictures.empty()) {
        fs::create_directories(plan.pictureFolder, error);
        if (error) {
            return "the folder " + plan.pictureFolder.string() +
                   " cannot be made: " + error.message();
        }
        for (const auto& [path, bytes] : plan.pictures) {
            if (!files.Add(path, bytes, group)) {
                return "the picture " + path.string() + " cannot be written";
            }
        }
    }
    if (!files.Add(plan.study.file, plan.text, group)) {
        return "the study " + plan.study.file.string() + " cannot be written";
    }
    return {};
}

// Takes one input from its bytes to files waiting in `files`, and reports failures in
// result.error. `group` is the input's index in the summary; it goes with each file added, so that
// ImportFiles can trace a failure in naming back to its input.
FileImport ImportOne(const fs::path& input, const ImportOptions& options,
                     std::set<fs::path>& planned, NewFiles& files, int group) {
    FileImport result;
    result.input = input;
    std::optional<std::string> bytes = ReadRegularFile(input, kLargestInputBytes);
    if (!bytes) {
        result.error = ReadFailureText(input);
        return result;
    }
    try {
        ImportedSource source = ReadAny(std::move(*bytes), input, options);
        result.format = source.format;
        result.entries = source.entries;
        result.dropped = source.droppedEntries;
        result.leftOut = source.leftOut;
        PlannedNames names{planned, {}};
        // All decks are planned before the first file is added, so an ImportError from a reader or
        // a picture lookup leaves nothing of this input in `files`.
        std::vector<PlannedStudy> plans = PlanStudies(source, options, names, result);
        if (plans.empty()) {
            // With no entries there was nothing to import. With some, result.dropped holds the
            // reasons, and SummaryText prints them under this error.
            result.error = result.entries == 0 ? "the file holds no cards"
                                               : "none of its entries makes a card";
            return result;
        }
        if (!options.dryRun) {
            std::error_code error;
            fs::create_directories(options.libraryFolder, error);
            if (error) {
                result.error = "the library " + options.libraryFolder.string() +
                               " cannot be made: " + error.message();
                return result;
            }
        }
        for (PlannedStudy& plan : plans) {
            if (!options.dryRun) {
                if (std::string failed = AddStudy(plan, files, group); !failed.empty()) {
                    result.error = std::move(failed);
                    return result;
                }
            }
            // The sums read plan.study, so they come before the move. They are made in a dry run
            // too, which reports the same numbers.
            result.cards += plan.study.cards;
            result.pictures += plan.study.pictures;
            result.studies.push_back(std::move(plan.study));
        }
        // Done in a dry run as well: two inputs that both lead to "Verbs.qna" are announced as
        // "Verbs.qna" and "Verbs (2).qna", as a real run would name them.
        planned.merge(names.here);
    } catch (const ImportError& error) {
        // Starts from an empty result, so that the format and counts noted before the throw do not
        // stand beside the error. The input's path has to be set again.
        result = FileImport{};
        result.input = input;
        result.error = error.what();
    } catch (const std::bad_alloc&) {
        // Inputs of up to 2 GiB are held whole, so running out of memory is taken as the failure
        // of this one file, and the run goes on with the next.
        result = FileImport{};
        result.input = input;
        result.error = "there is not memory enough to import the file";
    }
    return result;
}

std::string Plural(long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void AppendTally(std::string& text, std::string_view heading, const Tally& tally) {
    if (tally.Empty()) {
        return;
    }
    // The reasons share one line, as in "  dropped: 3 nothing to ask", with any further ones after
    // "; ".
    text.append("  ").append(heading).append(": ");
    bool first = true;
    for (const auto& [what, count] : tally.Items()) {
        text.append(first ? "" : "; ").append(std::to_string(count)).append(" ").append(what);
        first = false;
    }
    text.append("\n");
}

}  // namespace

bool ImportSummary::AnyFailed() const {
    for (const FileImport& file : files) {
        if (!file.error.empty()) {
            return true;
        }
    }
    return false;
}

ImportSummary ImportFiles(const std::vector<fs::path>& inputs, const ImportOptions& options) {
    ImportSummary summary;
    summary.dryRun = options.dryRun;
    std::set<fs::path> planned;
    NewFiles files;
    // Each character asked of the fonts once a run: laying one out to see
    // takes a while, and a vocabulary repeats its letters.
    ImportOptions asked = options;
    if (options.drawable) {
        // Copying a std::function copies what it captured, so the map is held by a shared pointer:
        // the copies then fill one map. The pointer also lets the lambda, whose call is const,
        // write to it.
        asked.drawable = [known = std::make_shared<std::unordered_map<char32_t, bool>>(),
                          drawable = options.drawable](char32_t c) {
            const auto [at, fresh] = known->try_emplace(c, false);
            if (fresh) {
                at->second = drawable(c);
            }
            return at->second;
        };
    }
    for (const fs::path& input : inputs) {
        // The size is read before push_back, so the first input gets group 0 and each group equals
        // the index of its result. The loop over files.Name() relies on that.
        summary.files.push_back(
            ImportOne(input, asked, planned, files, static_cast<int>(summary.files.size())));
    }
    // Every study is flushed to disk with one flush for many, and named
    // only then: a crash leaves each whole or absent.
    for (const int failed : files.Name()) {
        FileImport& file = summary.files[static_cast<std::size_t>(failed)];
        // An error set earlier is more exact than this general one, so it is kept.
        if (file.error.empty()) {
            file.error =
                "its studies could not all be written: a name was taken meanwhile, or "
                "the disk refused them";
        }
    }
    return summary;
}

std::string SummaryText(const ImportSummary& summary) {
    std::string text;
    long cards = 0;
    long studies = 0;
    long pictures = 0;
    for (const FileImport& file : summary.files) {
        text.append(file.input.string()).append(": ");
        if (!file.format.empty()) {
            text.append(file.format).append(", ");
        }
        if (!file.error.empty()) {
            text.append("not imported: ").append(file.error).append("\n");
            // The dropped entries explain an error such as "none of its entries makes a card". A
            // failed file then skips the sums, which count only what was imported.
            AppendTally(text, "dropped", file.dropped);
            continue;
        }
        text.append(Plural(file.entries, "entry", "entries")).append("\n");
        for (const WrittenStudy& study : file.studies) {
            text.append(summary.dryRun ? "  would write \"" : "  wrote \"")
                .append(study.title)
                .append("\" to ")
                .append(study.file.string())
                .append(": ")
                .append(Plural(study.cards, "card", "cards"))
                .append(", ")
                .append(Plural(study.pictures, "picture", "pictures"))
                .append("\n");
        }
        AppendTally(text, "dropped", file.dropped);
        AppendTally(text, "left out", file.leftOut);
        AppendTally(text, "written otherwise", file.changed);
        AppendTally(text, "shown as boxes", file.boxes);
        cards += file.cards;
        pictures += file.pictures;
        studies += static_cast<long>(file.studies.size());
    }
    // For a single file the totals would only repeat its own lines.
    if (summary.files.size() > 1) {
        text.append(summary.dryRun ? "In all, would write " : "In all, wrote ")
            .append(Plural(studies, "study", "studies"))
            .append(" with ")
            .append(Plural(cards, "card", "cards"))
            .append(" and ")
            .append(Plural(pictures, "picture", "pictures"))
            .append("\n");
    }
    return text;
}

}  // namespace larkspan
