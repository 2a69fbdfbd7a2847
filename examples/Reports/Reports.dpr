program Reports;

{$APPTYPE CONSOLE}

uses
  AppConsts,
  Logging,
  ReportView in 'ReportView.pas' {FormReport},
  ReportData in 'ReportData.pas',
  StockItems in '../Inventory/StockItems.pas';

{$IFNDEF FPC}
{$R *.res}
{$ENDIF}

var
  Items: TStockList;
  Report: TFormReport;
begin
  SetLength(Items, 3);
  Items[0] := MakeItem('b100', 'Brass hinge', 40, 1.25);
  Items[1] := MakeItem('c220', 'Copper pipe 2m', 3, 14.90);
  Items[2] := MakeItem('s010', 'Steel screw box', 12, 4.5);
  Report := TFormReport.Create('Stock report for ' + AppOwner);
  try
    BuildStockReport(Items, Report.Lines);
    Report.Print;
    LogFmt('%d report lines', [Report.Lines.Count]);
  finally
    Report.Free;
  end;
  DumpLog;
end.
