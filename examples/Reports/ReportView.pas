unit ReportView;

interface

uses
  Classes;

type
  TFormReport = class(TPersistent)
  private
    FTitle: string;
    FLines: TStringList;
  public
    constructor Create(const ATitle: string);
    destructor Destroy; override;
    procedure Print;
    property Lines: TStringList read FLines;
  end;

implementation

{$IFNDEF FPC}
{$R *.dfm}
{$ENDIF}

constructor TFormReport.Create(const ATitle: string);
begin
  inherited Create;
  FTitle := ATitle;
  FLines := TStringList.Create;
end;

destructor TFormReport.Destroy;
begin
  FLines.Free;
  inherited Destroy;
end;

procedure TFormReport.Print;
var
  I: Integer;
begin
  WriteLn(FTitle);
  WriteLn(StringOfChar('-', Length(FTitle)));
  for I := 0 to FLines.Count - 1 do
    WriteLn(FLines[I]);
end;

end.
