#pragma once
// String ids and property keys of the project document and its file.
#include "platform/Types.h"

namespace ProjectIds {
// Resource strings.
constexpr UINT DeleteProjectQuestion = 6008;  // asked before a child project is deleted
constexpr UINT ModelProjectNotDeletable = 6021;
constexpr UINT NewProjectQuestion = 6035;
constexpr UINT NoAnalyticalModel = 6014;
constexpr UINT BandsDoNotMatch = 6050;
constexpr UINT SubsystemsDoNotMatch = 6051;
constexpr UINT NoModelMade = 6078;
constexpr UINT FileHeader = 6082;             // first string of a project file
constexpr UINT ModelDataFilter = 6085;
constexpr UINT NotInputPowerData = 6133;
constexpr UINT ModelDataFileTitle = 6139;
constexpr UINT ImportModelDataTitle = 6142;
constexpr UINT OldProjectFile = 6113;         // a project file too old to be read
constexpr UINT DamagedProjectFile = 6112;     // a project file whose header holds no version ever written
constexpr UINT DataFolderFormat = 7046;       // the data folder inside a project folder
constexpr UINT DataNotCarried = 20971;        // a data file could not be copied to the new folder
constexpr UINT DataFileInTheWay = 20972;      // the new data folder holds another file of that name
constexpr UINT ChangedOnDisk = 20981;         // the project file was rewritten elsewhere since it was read or written here
constexpr UINT InfoFileVersion = 7059;        // the four program records of a file header
constexpr UINT InfoModifiedTime = 7060;
constexpr UINT InfoFileName = 7061;
constexpr UINT InfoProductVersion = 7062;
constexpr UINT ReviseInputPowersOption = 6318; // the option that offers the revision of input powers
constexpr UINT ReviseInputPowersQuestion = 6192;
constexpr UINT InputPowersFailed = 7122;      // an analysis project's name
constexpr UINT ProjectNameTaken = 7600;       // a rename to the name of another child project: the name
constexpr UINT ReadingProjectFileBeside = 7927; // progress: "%s", a project file beside read for the data files it reads
constexpr UINT ReplaceProjectFile = 7926;     // the name chosen, given the project files' extension, is a file there

// Messages of the document framework.
constexpr UINT FailedToOpenDocument = 0xF101;
constexpr UINT FailedToSaveDocument = 0xF102;
constexpr UINT AskToSave = 0xF103;
constexpr UINT InvalidFileFormat = 0xF180;
constexpr UINT SaveAsTitle = 0xF001;          // the title of the save prompt that asks for a file name
} // namespace ProjectIds

// Keys of the document's property list: the program that last saved the file.
namespace ProjectKeys {
constexpr int AppName = 40;
constexpr int ModuleFileName = 41;
constexpr int ModuleTime = 42;
constexpr int FileVersion = 43;
constexpr int ProductVersion = 44;
} // namespace ProjectKeys
