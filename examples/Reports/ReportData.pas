unit ReportData;

{ Turns a stock list into report rows. }

interface

uses
  Classes,
  StockItems { record types only };

procedure BuildStockReport(const Items: TStockList; Rows: TStrings);

implementation

uses
  SysUtils,
  {$IFDEF VER150}
  Variants, // only older compilers need this spelled out
  {$ENDIF}
  StrTools, MathTools, AppConsts;

procedure BuildStockReport(const Items: TStockList; Rows: TStrings);
var
  I, LowCount: Integer;
  Total: Double;
begin
  Total := StockValue(Items);
  LowCount := 0;
  for I := 0 to High(Items) do
  begin
    if NeedsReorder(Items[I]) then
      Inc(LowCount);
    Rows.Add(PadRight(Items[I].Name, 18) + PadLeft(FormatMoney(
      Items[I].Quantity * Items[I].UnitPrice, CurrencySymbol), 10));
  end;
  Rows.Add(PadRight('Total', 18) + PadLeft(FormatMoney(Total, CurrencySymbol), 10));
  Rows.Add(Format('%d of %d items below reorder level (%.0f%%)',
    [LowCount, Length(Items), Percent(LowCount, Length(Items))]));
end;

end.
