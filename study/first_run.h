// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string_view>

namespace larkspan {

// A person's first start shows studies rather than an empty window: a library
// that does not exist yet is made from the sample studies shipped with the
// program. Creates the library in `programFolder` holding every study of
// `samplesFolder` and the pictures in its `pictures` folder (kept as a
// `pictures` folder in the library, so that a picture named relative to the
// library is found), and makes the sample `currentSample` the current study
// when there is no current study yet.
//
// A library that exists (a folder named "qna" in any case), or anything else
// in the way of a new one, means the user has been here: nothing is touched.
// Nor is an existing current study. Without a samples folder nothing is
// created. A sample that cannot be copied is left out. Returns whether it
// created the library.
bool CreateLibraryFromSamples(const std::filesystem::path& programFolder,
                              const std::filesystem::path& samplesFolder,
                              std::string_view currentSample);

}  // namespace larkspan
