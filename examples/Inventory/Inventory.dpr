program Inventory;

{$APPTYPE CONSOLE}

uses
  SysUtils,
  Logging,
  StrTools,
  MainForm in 'MainForm.pas' {FormMain},
  StockItems in 'StockItems.pas';

{$IFNDEF FPC}
{$R *.res}
{$ENDIF}

var
  I: Integer;
begin
  WriteLn('Inventory');
  FormMain := TFormMain.Create;
  try
    FormMain.AddItem(MakeItem('b100', 'Brass hinge', 40, 1.25));
    FormMain.AddItem(MakeItem('c220', 'Copper pipe 2m', 3, 14.90));
    FormMain.AddItem(MakeItem('s010', 'Steel screw box', 12, 4.5));
    FormMain.ButtonRefreshClick(nil);
    for I := 0 to FormMain.ListItems.Count - 1 do
      WriteLn(PadRight('', 2), FormMain.ListItems[I]);
    Log('listed ' + IntToStr(FormMain.ListItems.Count) + ' lines');
  finally
    FormMain.Free;
  end;
  DumpLog;
end.
