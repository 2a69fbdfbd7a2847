{ Scanner throughput of fcl-passrc's TPascalScanner, as a peer figure for our
  own scanner benchmark.

  Usage: passrc_bench FILE_OR_DIR...

  Directories are searched recursively for *.pas, *.pp, *.inc and *.dpr
  (extension compared case-insensitively). Every file is read into memory
  before the clock starts; the timed part only scans those strings. The last
  line of output is always

    bytes=B tokens=T seconds=S MBps=M

  Choices made so that the figure measures tokenising and nothing else:
  - The scanner gets its text from TInMemoryResolver below, never from disk.
  - Include directives ($I / $INCLUDE) resolve to an empty in-memory reader:
    the directive is consumed and scanning carries on in the same file, so
    no include file is read or scanned twice and a missing one is no error.
  - $R directives resolve to a dummy name and, with po_IgnoreUnknownResource,
    are dropped without looking for a handler.
  - A fresh scanner is made for each file, so defines, macros and mode
    switches of one file do not leak into the next. Making it is inside the
    timed part; it is tiny next to the scanning.
  - Tokens are what FetchToken returns (whitespace, line endings and comments
    included). Text in inactive $IFDEF branches is still scanned by
    TPascalScanner but is not returned, so it is not counted as tokens; its
    bytes are counted.
  - If the scanner raises on a file, the tokens up to that point count, the
    file is counted as failed, and the run goes on with the next file. Each
    failure is listed on stderr after the timing. }
program passrc_bench;

{$mode objfpc}{$H+}
{$WARN SYMBOL_PLATFORM OFF}

uses
  {$IFDEF UNIX}Linux, UnixType,{$ENDIF}
  Classes, SysUtils, PScanner;

type
  { Hands the scanner the text we already hold in memory. }
  TInMemoryResolver = class(TBaseFileResolver)
  private
    FName: string;
    FText: string;
  protected
    function FindIncludeFileName(const aFilename: string): string; override;
  public
    procedure SetSource(const AName, AText: string);
    function FindResourceFileName(const AName: string): string; override;
    function FindSourceFile(const AName: string): TLineReader; override;
    function FindIncludeFile(const AName: string): TLineReader; override;
  end;

function TInMemoryResolver.FindIncludeFileName(const aFilename: string): string;
begin
  Result := aFilename;
end;

procedure TInMemoryResolver.SetSource(const AName, AText: string);
begin
  FName := AName;
  FText := AText;
end;

function TInMemoryResolver.FindResourceFileName(const AName: string): string;
begin
  Result := AName;
  if Result = '' then
    Result := 'resource';
end;

function TInMemoryResolver.FindSourceFile(const AName: string): TLineReader;
begin
  // Only the file being scanned is ever asked for; the string is shared,
  // not copied.
  Result := TStringStreamLineReader.Create(AName, FText);
end;

function TInMemoryResolver.FindIncludeFile(const AName: string): TLineReader;
begin
  // Returning nil would make the scanner raise "include file not found" and
  // end the file there; an empty reader skips the include instead.
  Result := TStringStreamLineReader.Create(AName, '');
end;

var
  Names: TStringList;
  Texts: array of string;

function IsSourceName(const AName: string): Boolean;
var
  Ext: string;
begin
  Ext := LowerCase(ExtractFileExt(AName));
  Result := (Ext = '.pas') or (Ext = '.pp') or (Ext = '.inc') or (Ext = '.dpr');
end;

procedure CollectDir(const ADir: string);
var
  SR: TSearchRec;
  Dir: string;
begin
  Dir := IncludeTrailingPathDelimiter(ADir);
  if FindFirst(Dir + AllFilesMask, faAnyFile or faDirectory, SR) = 0 then
  try
    repeat
      if (SR.Name = '.') or (SR.Name = '..') then
        Continue;
      // Do not follow symbolic links to directories: they can form cycles.
      if (SR.Attr and faSymLink) <> 0 then
      begin
        if FileExists(Dir + SR.Name) and not DirectoryExists(Dir + SR.Name)
          and IsSourceName(SR.Name) then
          Names.Add(Dir + SR.Name);
      end
      else if (SR.Attr and faDirectory) <> 0 then
        CollectDir(Dir + SR.Name)
      else if IsSourceName(SR.Name) then
        Names.Add(Dir + SR.Name);
    until FindNext(SR) <> 0;
  finally
    FindClose(SR);
  end;
end;

function ReadWholeFile(const AName: string): string;
var
  FS: TFileStream;
begin
  Result := '';
  FS := TFileStream.Create(AName, fmOpenRead or fmShareDenyNone);
  try
    SetLength(Result, FS.Size);
    if Length(Result) > 0 then
      FS.ReadBuffer(Result[1], Length(Result));
  finally
    FS.Free;
  end;
end;

function NowSeconds: Double;
{$IFDEF UNIX}
var
  TS: TTimeSpec;
begin
  clock_gettime(CLOCK_MONOTONIC, @TS);
  Result := TS.tv_sec + TS.tv_nsec / 1e9;
end;
{$ELSE}
begin
  Result := GetTickCount64 / 1000.0;
end;
{$ENDIF}

{ Scans one text to the end and returns the number of tokens fetched.
  Raises whatever the scanner raises; Tokens holds the count so far. }
procedure ScanText(Resolver: TInMemoryResolver; const AName, AText: string;
  var Tokens: Int64);
var
  Scanner: TPascalScanner;
  Limit, Start: Int64;
begin
  // Every token but those made by macro expansion uses up at least one
  // character or one line end, so a file that yields far more tokens than it
  // has characters has the scanner going round in circles: give up on it.
  Limit := 64 * Int64(Length(AText)) + 1024;
  Start := Tokens;
  Resolver.SetSource(AName, AText);
  Scanner := TPascalScanner.Create(Resolver);
  try
    Scanner.Options := Scanner.Options + [po_IgnoreUnknownResource];
    Scanner.OpenFile(AName);
    while Scanner.FetchToken <> tkEOF do
    begin
      Inc(Tokens);
      if Tokens - Start > Limit then
        raise Exception.CreateFmt('more than %d tokens, scanner not advancing',
          [Limit]);
    end;
  finally
    Scanner.Free;
  end;
end;

var
  I: Integer;
  Arg: string;
  Resolver: TInMemoryResolver;
  Bytes, Tokens: Int64;
  Failed: Integer;
  FailedBytes: Int64;
  Failures: TStringList;
  T0, Seconds, MBps: Double;
begin
  if ParamCount = 0 then
  begin
    WriteLn(StdErr, 'usage: passrc_bench FILE_OR_DIR...');
    Halt(2);
  end;

  Names := TStringList.Create;
  try
    for I := 1 to ParamCount do
    begin
      Arg := ParamStr(I);
      if DirectoryExists(Arg) then
        CollectDir(Arg)
      else if FileExists(Arg) then
        Names.Add(Arg)
      else
      begin
        WriteLn(StdErr, 'passrc_bench: no such file or directory: ', Arg);
        Halt(2);
      end;
    end;

    SetLength(Texts, Names.Count);
    Bytes := 0;
    for I := 0 to Names.Count - 1 do
    begin
      Texts[I] := ReadWholeFile(Names[I]);
      Inc(Bytes, Length(Texts[I]));
    end;

    Resolver := TInMemoryResolver.Create;
    try
      Tokens := 0;
      Failed := 0;
      FailedBytes := 0;
      Failures := TStringList.Create;
      T0 := NowSeconds;
      for I := 0 to Names.Count - 1 do
        try
          ScanText(Resolver, Names[I], Texts[I], Tokens);
        except
          on E: Exception do
          begin
            Inc(Failed);
            Inc(FailedBytes, Length(Texts[I]));
            Failures.Add(Names[I] + ': ' + E.ClassName + ': ' + E.Message);
          end;
        end;
      Seconds := NowSeconds - T0;
    finally
      Resolver.Free;
    end;

    if Seconds > 0 then
      MBps := Bytes / 1e6 / Seconds
    else
      MBps := 0;
    // The failures go to stderr so stdout stays a short summary.
    for I := 0 to Failures.Count - 1 do
      WriteLn(StdErr, 'scanner raised: ', Failures[I]);
    Failures.Free;
    // bytes= below includes the failed files in full, though their scan
    // stopped early; failed_bytes= says how much of it that is.
    WriteLn('files=', Names.Count, ' failed=', Failed, ' failed_bytes=', FailedBytes);
    WriteLn(Format('bytes=%d tokens=%d seconds=%.6f MBps=%.2f',
      [Bytes, Tokens, Seconds, MBps]));
  finally
    Names.Free;
  end;
end.
