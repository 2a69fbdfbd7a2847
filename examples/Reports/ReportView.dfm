object FormReport: TFormReport
  Left = 240
  Top = 160
  Width = 560
  Height = 400
  Caption = 'Stock report'
  PixelsPerInch = 96
  TextHeight = 13
  object MemoReport: TMemo
    Left = 0
    Top = 0
    Width = 552
    Height = 373
    Align = alClient
    Font.Name = 'Courier New'
    ReadOnly = True
    TabOrder = 0
  end
end
