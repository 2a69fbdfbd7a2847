unit StrTools;

interface

uses
  SysUtils;

function PadRight(const S: string; Width: Integer): string;
function PadLeft(const S: string; Width: Integer): string;
function FormatMoney(Value: Double; const Symbol: string): string;

implementation

function PadRight(const S: string; Width: Integer): string;
begin
  Result := S;
  while Length(Result) < Width do
    Result := Result + ' ';
end;

function PadLeft(const S: string; Width: Integer): string;
begin
  Result := S;
  while Length(Result) < Width do
    Result := ' ' + Result;
end;

function FormatMoney(Value: Double; const Symbol: string): string;
begin
  Result := Symbol + FormatFloat('0.00', Value);
end;

end.
