// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/help_texts.h"

#include <initializer_list>
#include <string_view>

#include "study/build_info.h"
#include "study/folder_names.h"

namespace larkspan {

namespace {

std::string JoinLines(std::initializer_list<std::string_view> lines) {
    std::string joined;
    bool first = true;
    for (std::string_view line : lines) {
        if (!first) {
            joined += '\r';
        }
        joined += line;
        first = false;
    }
    return joined;
}

}  // namespace

std::string BasicHelpText() {
    return JoinLines({
        "1. Use the STEP BUTTON to manually step through the Q & A. After pressing the button, use "
        "the keyboard ENTER KEY to step through the Q&A.",
        "2. Use the START BUTTON to step through the Q&A automatically at the frequency (in "
        "seconds) set in the 'Speed & Control' COMBO box",
        "3. Use the STOP/PAUSE BUTTON to stop the auto step through & the '<<' BUTTON to step back "
        "in the Q&A",
        "4. While in the automated mode, use the keyboard up/down arrow keys to adjust the speed "
        "as the Q&A plays.",
    });
}

std::string RollingYourOwnText(const std::filesystem::path& libraryFolder) {
    const std::string place =
        "2. Place the new file in the 'QNA' directory of the software directory. In your case the "
        "path is " +
        libraryFolder.string();
    return JoinLines({
        "1. Create STUDY FILES by opening a new PLAIN TEXT file using NOTEPAD.",
        place,
        "3. The FIRST LINE of the new test file should be the NAME OF THE STUDY. Example "
        "'MATHEMATICS'",
        "4. Each of the following lines must begin with Q- or A- or P-. Those designate if it is a "
        "QUESTION, ANSWER, or PICTURE. If entering a picture, type the full path and file name to "
        "the picture into the study file. You can have more than one answer to a question as long "
        "as the line begins with A-",
        "5. Change the 'txt' file extension to 'qna'. Use the REFRESH button in the app to see "
        "your new STUDY FILE in the STUDY FILE list.",
        "6. If you had added a line to a study file that you had previously been viewing, you will "
        "have to RELOAD the study file when reopening the app",
    });
}

std::string SampleStudyText() {
    return JoinLines({
        "SAMPLE STUDY FILE: ",
        "",
        "Place the file in the apps QNA sub-directory with the .qna file extension",
        "",
        "MATHEMATICS:",
        "Q-How much is 1 + 1",
        "A-1+1 = 2",
        "Q-Name 2 ways to get the number 10",
        "A-1. 5+5=10\u2026.",
        "A-2. 7+3=10",
        "P-C:\\mypictures\\pic1.jpg",
        "",
        "Only text following the Q- or A- or P- will appear in the Study. Do not leave any blank "
        "lines or use word wrap when creating the QNA study files",
    });
}

std::string AboutUsingPicturesText() {
    return "This app was not meant to be used as a slideshow viewer (but I guess you can use it as "
           "such). You can add an image to your study by editing the .QNA file to include a line "
           "starting with P- and then entering the full path and file name of the image that is "
           "on your local computer. Example: P-c:\\mypictures\\diagrams\\image1.jpg .Images are "
           "pre-sized in the apps picture window. The WIDTH of your image should be about 1.4 "
           "times the size of the HEIGHT of the image (HW Ratio = 1:1.4). It is best to use .JPG "
           "for the image formats.";
}

std::string AboutText() {
    const std::string version = "VERSION: " + std::to_string(build_info::kVersionMajor) + "." +
                                std::to_string(build_info::kVersionMinor) + "." +
                                std::to_string(build_info::kVersionPatch);
    return JoinLines({kApplicationTitle, version, build_info::kOwnership, build_info::kWebAddress});
}

void ShowBasicHelp(PlatformServices& platform) {
    platform.ShowMessage(BasicHelpText(), "HELP:");
}

void ShowRollingYourOwn(PlatformServices& platform, const std::filesystem::path& programFolder) {
    platform.ShowMessage(RollingYourOwnText(LibraryFolder(programFolder)),
                         "ROLLING YOUR OWN STUDY FILES:");
    platform.ShowMessage(SampleStudyText(), "SAMPLE STUDY FILE:");
}

void ShowAboutUsingPictures(PlatformServices& platform) {
    platform.ShowMessage(AboutUsingPicturesText(), "ABOUT USING PICTURES:");
}

void ShowAbout(PlatformServices& platform) {
    platform.ShowMessage(AboutText(), {});
}

std::string CreditNotice() {
    return std::string(kApplicationTitle) + " is free for anyone to use, from " +
           build_info::kMaker + " (" + build_info::kContact + "): visit " +
           build_info::kWebAddress + " for more.";
}

}  // namespace larkspan
