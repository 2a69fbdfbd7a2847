object FormMain: TFormMain
  Left = 192
  Top = 114
  Width = 480
  Height = 320
  Caption = 'Inventory'
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object ListItems: TListBox
    Left = 8
    Top = 8
    Width = 456
    Height = 240
    ItemHeight = 13
    TabOrder = 0
  end
  object ButtonRefresh: TButton
    Left = 388
    Top = 256
    Width = 75
    Height = 25
    Caption = '&Refresh'
    TabOrder = 1
    OnClick = ButtonRefreshClick
  end
end
