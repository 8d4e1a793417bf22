// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <algorithm>
#include <array>
#include <cctype>

#include "import/html_text.h"
#include "import/readers.h"
#include "study/study_text.h"

namespace larkspan {

namespace {

using Row = std::vector<std::string>;

// The words a header row is made of, in the languages people's
// spreadsheets are most often written in, compared in lower case.
constexpr std::array kHeaderWords = std::to_array<std::string_view>({
    "question",  "questions",  "answer",      "answers",  "front",    "back",        "term",
    "terms",     "definition", "definitions", "word",     "words",    "translation", "meaning",
    "prompt",    "response",   "q",           "a",        "side 1",   "side 2",      "side a",
    "side b",    "text",       "extra",       "notes",    "note",     "hint",        "example",
    "tags",      "deck",       "card",        "english",  "frage",    "antwort",     "vorderseite",
    "rückseite", "begriff",    "recto",       "verso",    "réponse",  "pregunta",    "respuesta",
    "domanda",   "risposta",   "vraag",       "antwoord", "pergunta", "resposta",
});

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

// The whole text as UTF-8 with LF line ends, read as a study is read.
std::string DecodedText(std::string bytes) {
    LineList lines = DecodeStudyLines(std::move(bytes));
    std::string text;
    for (long i = 0; i < lines.Count(); ++i) {
        text.append(lines.Line(i)).append("\n");
    }
    return text;
}

// Rows by RFC 4180: a field in double quotes may hold the delimiter and
// line ends, and "" stands for a quote inside it.
std::vector<Row> SplitRows(std::string_view text, char delimiter) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delimiter) {
            row.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
            fieldStarted = fieldStarted || (c != ' ' && c != '\t');
        }
    }
    if (fieldStarted || !field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Counts the delimiter in a line outside quotes.
long CountOutsideQuotes(std::string_view line, char delimiter) {
    long count = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == delimiter && !quoted) {
            ++count;
        }
    }
    return count;
}

// The delimiter that splits the first lines most alike: each candidate is
// scored by how many of the lines it splits into as many fields as the
// first line. Tab goes first, since it is the one no card text holds.
char SniffDelimiter(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size() && lines.size() < 20) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) {
            lines.push_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    char best = '\t';
    long bestScore = 0;
    for (char candidate : {'\t', ';', ',', '|'}) {
        if (lines.empty()) {
            break;
        }
        const long first = CountOutsideQuotes(lines.front(), candidate);
        if (first == 0) {
            continue;
        }
        long score = 0;
        for (std::string_view line : lines) {
            score += CountOutsideQuotes(line, candidate) == first ? 2 : 0;
        }
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

// Tags that only HTML holds: a table of plain text has none of them.
bool LooksLikeHtml(const std::string& field) {
    const std::string lower = Lower(field);
    for (std::string_view tag : {"<br>", "<br/>", "<br />", "<img ", "<div>", "<div ", "<b>", "<i>",
                                 "<u>", "<p>", "<span ", "&nbsp;", "&amp;"}) {
        if (lower.find(tag) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool IsHeaderRow(const Row& row) {
    long words = 0;
    for (const std::string& field : row) {
        const std::string word = Lower(Trimmed(field));
        if (word.empty()) {
            continue;
        }
        if (std::find(kHeaderWords.begin(), kHeaderWords.end(), word) == kHeaderWords.end()) {
            return false;
        }
        ++words;
    }
    return words >= 1 && row.size() >= 2;
}

// Anki's names of the delimiter in "#separator:".
std::optional<char> NamedSeparator(std::string_view name) {
    const std::string lower = Lower(Trimmed(name));
    if (lower == "tab" || lower == "\t") {
        return '\t';
    }
    if (lower == "comma" || lower == ",") {
        return ',';
    }
    if (lower == "semicolon" || lower == ";") {
        return ';';
    }
    if (lower == "pipe" || lower == "|") {
        return '|';
    }
    if (lower == "space" || lower == " ") {
        return ' ';
    }
    if (lower == "colon" || lower == ":") {
        return ':';
    }
    return std::nullopt;
}

// A field's lines: Anki's HTML when the file says it holds HTML, else the
// text as it is, but for the "<br>" that web flashcard sites and
// Mnemosyne write for a line break.
HtmlText FieldText(const std::string& field, bool html) {
    if (html) {
        return HtmlToText(field);
    }
    HtmlText text;
    std::string line;
    for (std::size_t i = 0; i <= field.size(); ++i) {
        const bool end = i == field.size();
        std::size_t breakLength = 0;
        if (!end) {
            for (std::string_view lineBreak : {"<br>", "<br/>", "<br />", "<BR>"}) {
                if (field.compare(i, lineBreak.size(), lineBreak) == 0) {
                    breakLength = lineBreak.size();
                }
            }
        }
        if (end || field[i] == '\n' || breakLength > 0) {
            if (std::string trimmed = Trimmed(line); !trimmed.empty()) {
                text.lines.push_back(std::move(trimmed));
            }
            line.clear();
            i += breakLength > 0 ? breakLength - 1 : 0;
        } else {
            line += field[i];
        }
    }
    return text;
}

}  // namespace

ImportedSource ReadDelimitedText(std::string bytes, std::string_view fileTitle,
                                 const std::filesystem::path& folder) {
    ImportedSource source;
    source.format = "CSV/TSV";
    std::string text = DecodedText(std::move(bytes));
    // Anki's "Notes in Plain Text" starts with lines of its settings.
    std::optional<char> separator;
    std::optional<bool> htmlSaid;
    std::string title(fileTitle);
    std::size_t start = 0;
    while (start < text.size() && text[start] == '#') {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            break;
        }
        const std::string key = Lower(line.substr(1, colon - 1));
        const std::string_view value = line.substr(colon + 1);
        if (key == "separator") {
            separator = NamedSeparator(value);
        } else if (key == "html") {
            htmlSaid = Lower(Trimmed(value)) == "true";
        } else if (key == "deck" && !Trimmed(value).empty()) {
            // Anki's deck levels, "French::Animals", as a study names them.
            title = Trimmed(value);
            for (std::size_t at; (at = title.find("::")) != std::string::npos;) {
                title.replace(at, 2, " - ");
            }
        }
        start = end + 1;
    }
    const std::string_view body = std::string_view(text).substr(std::min(start, text.size()));
    const char delimiter = separator.value_or(SniffDelimiter(body));
    std::vector<Row> rows = SplitRows(body, delimiter);
    // Lines with nothing on them are no entries.
    std::erase_if(rows, [](const Row& row) {
        return std::all_of(row.begin(), row.end(),
                           [](const std::string& field) { return Trimmed(field).empty(); });
    });
    if (!rows.empty() && !separator && IsHeaderRow(rows.front())) {
        rows.erase(rows.begin());
    }
    const bool html = htmlSaid.value_or(std::any_of(rows.begin(), rows.end(), [](const Row& row) {
        return std::any_of(row.begin(), row.end(), LooksLikeHtml);
    }));
    ImportedDeck deck;
    deck.title = title;
    for (const Row& row : rows) {
        ++source.entries;
        ImportedCard card;
        for (std::size_t column = 0; column < row.size(); ++column) {
            HtmlText field = FieldText(row[column], html);
            source.leftOut.Add("sounds", field.sounds);
            source.leftOut.Add("scripts", field.scripts);
            if (column == 0) {
                card.question = std::move(field.lines);
                card.questionPictures = std::move(field.pictures);
            } else {
                for (std::string& line : field.lines) {
                    card.answers.push_back(std::move(line));
                }
                for (std::string& picture : field.pictures) {
                    card.answerPictures.push_back(std::move(picture));
                }
            }
        }
        deck.cards.push_back(std::move(card));
    }
    source.decks.push_back(std::move(deck));
    source.media = PicturesBeside(folder);
    return source;
}

}  // namespace larkspan
