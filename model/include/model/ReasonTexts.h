#pragma once

#include <QString>
#include <cstdint>

/// Ids of the model's failure reasons in the program's text table (German at the id, English at
/// id + 10000), so that a reason reads in the person's language.
namespace ReasonText {
constexpr int AnalysisFile = 7650;          // %1 file, %2 reason
constexpr int AnalysisFileNotOpened = 7651; // %1 file, %2 reason
constexpr int AnalysisFileNotWritten = 7652;
constexpr int DocumentOf = 7653; // %1 document, %2 documents, %3 reason
constexpr int WrongVersion = 7654;
constexpr int FileEmpty = 7655;
constexpr int FileMissing = 7656;
constexpr int FileLinkLoop = 7657;
constexpr int FileNoPermission = 7658;
constexpr int FileIsFolder = 7659;
constexpr int FileNotRegular = 7660;
constexpr int DataEnd = 7661; // %1 field, %2 got, %3 wanted
constexpr int NegativeCount = 7662;
constexpr int CannotWrite = 7663; // %1 the system's reason
constexpr int TextTooLong = 7664;
constexpr int TooManySteps = 7665;
constexpr int TooManyEdges = 7666;
constexpr int TooManyNames = 7667;
constexpr int StepTwice = 7668;
constexpr int VertexTwice = 7669;
constexpr int CaseFoldFailed = 7670;
constexpr int NumberOutside = 7671;
constexpr int ReferenceType = 7672;
constexpr int NegativeLevel = 7673;
constexpr int EdgeWithoutVertices = 7674;
constexpr int StepsButVertices = 7675;
constexpr int ValueOutside = 7676; // %1 what, %2 value, %3..%4 range
constexpr int ListsDisagree = 7677;
constexpr int RecordNumber = 7678;
constexpr int RecordIconNotZero = 7679;
constexpr int Record = 7680; // %1 list, %2 position, %3 reason
constexpr int LastUpdateNotNumber = 7681;
constexpr int TaskRepeated = 7682;
constexpr int NoDocument = 7683;
constexpr int Step = 7684; // %1 vertex, %2 step id, %3 reason
constexpr int DocumentDateNotNumber = 7685;
constexpr int ViewTooLarge = 7686;
constexpr int ImportOfDocument = 7687;
constexpr int NoteNotOpened = 7688;
constexpr int LibraryIncomplete = 7689;
constexpr int ViewWithoutSteps = 7690;
constexpr int KeyNotRead = 7691;
constexpr int NoSettings = 7692;
constexpr int NoLibraryOrSettings = 7693;
constexpr int UnknownFailure = 7694;
/// The names of `FileField`, in its order, separated by "|".
constexpr int FieldNames = 7695;
constexpr int LibraryNotLoaded = 7696; // %1 library, %2 the system's reasons
constexpr int LibraryFileNotFound = 7697;
constexpr int LibraryEntryMissing = 7698; // %1 library, %2 entry point
} // namespace ReasonText

/// A field of an analysis file, named in a reason about it.
enum class FileField : int16_t {
    WorkflowMode,
    DatabaseTitle,
    LastUpdate,
    FullAgentNameCount,
    FullAgentNames,
    AgentCount,
    Agents,
    TaskCount,
    Tasks,
    WorkstepCount,
    Worksteps,
    Name,
    Number,
    Icon,
    HighestLevel,
    DocumentCount,
    DocumentType,
    DocumentJob,
    CreationDate,
    ModificationDate,
    NoteId,
    StepCount,
    AgentNumber,
    TaskNumber,
    StepNumber,
    Level,
    VertexCount,
    VertexNumber,
    VertexReference,
    PredecessorList,
    SuccessorList,
    // The record of settings that an analysis file and a settings file hold.
    SettingsDatabase,
    SettingsView,
    SettingsAgentFilter,
    SettingsTypeField,
    SettingsJobField,
    SettingsKey,
    SettingsCreatedField,
    SettingsModifiedField,
    SettingsAgentField,
    SettingsTaskField,
    SettingsNumberField,
    SettingsPredecessorsField,
    SettingsFieldMissing,
};

/// The field's name in the person's language.
QString FieldText(FileField field);

/// What a reader names when a field fails: a field of the analysis file, or a label shown as given.
class FieldName {
  public:
    FieldName(FileField field) : field_(field) {}
    FieldName(const char* label) : label_(label) {}
    QString Text() const;

  private:
    FileField field_ = FileField::Name;
    const char* label_ = nullptr;
};
