// The state of one conversion, and the one way the modules reach it.
//
// Every module keeps what it changes during a conversion in its own state
// struct, defined in its .cpp file; a Converter owns one of each, so a new
// Converter is a conversion from the start values. The modules' functions
// keep their plain signatures and find the state of the conversion in
// progress through ActiveConverter(): one thread-local pointer, set for the
// duration of a conversion by a ConverterScope. That pointer is the one
// deliberate piece of mutable global state in the program; two threads
// converting at once each see their own converter.
#pragma once
#include <memory>

#include "flags.h"

struct AcronymsState;
struct BiblatexState;
struct BoundsState;
struct CfgState;
struct CitationsState;
struct ColorsState;
struct CommandsState;
struct ConditionalsState;
struct ConvertState;
struct CountersState;
struct DefinitionsState;
struct DriverState;
struct EquationState;
struct FormulaState;
struct FontsState;
struct GraphicsState;
struct ParagraphState;
struct HeadingState;
struct ListState;
struct VerbatimState;
struct BodyState;
struct LengthsState;
struct LetterformatState;
struct ParserState;
struct PreambleState;
struct PageStyleState;
struct RunReportState;
struct TableLayout;
struct CsquotesState;
struct SiunitxState;
struct ListOptionsState;
struct TablesState;
struct TheoremsState;
struct TocState;
struct UtilState;
struct WriterState;
struct XrefState;

// Each module defines these two for its own state struct: NewState returns
// one at its start values, DeleteState frees one.
AcronymsState* NewState(AcronymsState*);
BiblatexState* NewState(BiblatexState*);
BoundsState* NewState(BoundsState*);
CfgState* NewState(CfgState*);
CitationsState* NewState(CitationsState*);
ColorsState* NewState(ColorsState*);
CommandsState* NewState(CommandsState*);
ConditionalsState* NewState(ConditionalsState*);
ConvertState* NewState(ConvertState*);
CountersState* NewState(CountersState*);
DefinitionsState* NewState(DefinitionsState*);
DriverState* NewState(DriverState*);
EquationState* NewState(EquationState*);
FormulaState* NewState(FormulaState*);
FontsState* NewState(FontsState*);
GraphicsState* NewState(GraphicsState*);
ParagraphState* NewState(ParagraphState*);
HeadingState* NewState(HeadingState*);
ListState* NewState(ListState*);
VerbatimState* NewState(VerbatimState*);
BodyState* NewState(BodyState*);
LengthsState* NewState(LengthsState*);
LetterformatState* NewState(LetterformatState*);
ParserState* NewState(ParserState*);
PreambleState* NewState(PreambleState*);
PageStyleState* NewState(PageStyleState*);
RunReportState* NewState(RunReportState*);
TableLayout* NewState(TableLayout*);
CsquotesState* NewState(CsquotesState*);
SiunitxState* NewState(SiunitxState*);
ListOptionsState* NewState(ListOptionsState*);
TablesState* NewState(TablesState*);
TheoremsState* NewState(TheoremsState*);
TocState* NewState(TocState*);
UtilState* NewState(UtilState*);
WriterState* NewState(WriterState*);
XrefState* NewState(XrefState*);
void DeleteState(AcronymsState*);
void DeleteState(BiblatexState*);
void DeleteState(BoundsState*);
void DeleteState(CfgState*);
void DeleteState(CitationsState*);
void DeleteState(ColorsState*);
void DeleteState(CommandsState*);
void DeleteState(ConditionalsState*);
void DeleteState(ConvertState*);
void DeleteState(CountersState*);
void DeleteState(DefinitionsState*);
void DeleteState(DriverState*);
void DeleteState(EquationState*);
void DeleteState(FormulaState*);
void DeleteState(FontsState*);
void DeleteState(GraphicsState*);
void DeleteState(ParagraphState*);
void DeleteState(HeadingState*);
void DeleteState(ListState*);
void DeleteState(VerbatimState*);
void DeleteState(BodyState*);
void DeleteState(LengthsState*);
void DeleteState(LetterformatState*);
void DeleteState(ParserState*);
void DeleteState(PreambleState*);
void DeleteState(PageStyleState*);
void DeleteState(RunReportState*);
void DeleteState(TableLayout*);
void DeleteState(CsquotesState*);
void DeleteState(SiunitxState*);
void DeleteState(ListOptionsState*);
void DeleteState(TablesState*);
void DeleteState(TheoremsState*);
void DeleteState(TocState*);
void DeleteState(UtilState*);
void DeleteState(WriterState*);
void DeleteState(XrefState*);

// Owns one module state; the module alone knows its layout.
template <class T>
class ModuleState {
 public:
  ModuleState() : state_(NewState(static_cast<T*>(nullptr))) {}
  ~ModuleState() { DeleteState(state_); }
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;
  T& operator*() const { return *state_; }
  // Puts the module back to its start values (for tests of one module).
  void Renew() {
    T* fresh = NewState(static_cast<T*>(nullptr));
    DeleteState(state_);
    state_ = fresh;
  }

 private:
  T* state_;
};

// Everything one conversion changes. Not copyable; one per conversion.
class Converter {
 public:
  Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  SharedFlags flags;
  ModuleState<AcronymsState> acronyms;
  ModuleState<BiblatexState> biblatex;
  ModuleState<BoundsState> bounds;
  ModuleState<CfgState> cfg;
  ModuleState<CitationsState> citations;
  ModuleState<ColorsState> colors;
  ModuleState<CommandsState> commands;
  ModuleState<ConditionalsState> conditionals;
  ModuleState<ConvertState> convert;
  ModuleState<CountersState> counters;
  ModuleState<DefinitionsState> definitions;
  ModuleState<DriverState> driver;
  ModuleState<EquationState> equation;
  ModuleState<FormulaState> formula;
  ModuleState<FontsState> fonts;
  ModuleState<GraphicsState> graphics;
  ModuleState<ParagraphState> paragraphs;
  ModuleState<HeadingState> headings;
  ModuleState<ListState> lists;
  ModuleState<VerbatimState> verbatim;
  ModuleState<BodyState> body;
  ModuleState<LengthsState> lengths;
  ModuleState<LetterformatState> letterformat;
  ModuleState<ParserState> parser;
  ModuleState<PreambleState> preamble;
  ModuleState<PageStyleState> pagestyle;
  ModuleState<RunReportState> runreport;
  ModuleState<TableLayout> tablelayout;
  ModuleState<CsquotesState> csquotes;
  ModuleState<SiunitxState> siunitx;
  ModuleState<ListOptionsState> listoptions;
  ModuleState<TablesState> tables;
  ModuleState<TheoremsState> theorems;
  ModuleState<TocState> toc;
  ModuleState<UtilState> util;
  ModuleState<WriterState> writer;
  ModuleState<XrefState> xref;
};

namespace converter_internal {
// The converter of the conversion running on this thread; only a
// ConverterScope sets it. Declared with __thread, which has no dynamic
// initialisation, so every module reads it directly: it is on the path of
// every character read and written.
extern __thread Converter* active;
}  // namespace converter_internal

// The converter of the conversion running on this thread. Calling a
// module's function with none active is a programming error.
inline Converter& ActiveConverter() { return *converter_internal::active; }

// Makes `converter` the active one on this thread for the scope's lifetime,
// then restores the one active before (scopes nest).
class ConverterScope {
 public:
  explicit ConverterScope(Converter& converter);
  ~ConverterScope();
  ConverterScope(const ConverterScope&) = delete;
  ConverterScope& operator=(const ConverterScope&) = delete;

 private:
  Converter* previous_;
};

// The shared flags of the conversion running on this thread.
inline SharedFlags& Flags() { return ActiveConverter().flags; }
