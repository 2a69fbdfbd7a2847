unit Logging;

{ A tiny in-memory log; programs dump it at the end of a run. }

interface

uses
  Classes;

procedure Log(const Msg: string);
procedure LogFmt(const Fmt: string; const Args: array of const);
procedure DumpLog;

implementation

uses
  SysUtils,
  StrTools;

var
  Lines: TStringList;

procedure Log(const Msg: string);
begin
  Lines.Add(PadLeft(IntToStr(Lines.Count + 1), 3) + ' ' + Msg);
end;

procedure LogFmt(const Fmt: string; const Args: array of const);
begin
  Log(Format(Fmt, Args));
end;

procedure DumpLog;
var
  I: Integer;
begin
  for I := 0 to Lines.Count - 1 do
    WriteLn(Lines[I]);
end;

initialization
  Lines := TStringList.Create;

finalization
  Lines.Free;

end.
