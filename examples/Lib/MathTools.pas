unit MathTools;

interface

function Percent(Part, Whole: Double): Double;
function RoundCents(Value: Double): Double;
function Clamp(Value, Lo, Hi: Integer): Integer;

implementation

uses
  Math; // SimpleRoundTo, EnsureRange

function Percent(Part, Whole: Double): Double;
begin
  if Whole = 0 then
    Result := 0
  else
    Result := Part * 100 / Whole;
end;

function RoundCents(Value: Double): Double;
begin
  Result := SimpleRoundTo(Value, -2);
end;

function Clamp(Value, Lo, Hi: Integer): Integer;
begin
  Result := EnsureRange(Value, Lo, Hi);
end;

end.
