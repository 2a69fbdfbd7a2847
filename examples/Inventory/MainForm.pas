unit MainForm;

interface

uses
  Classes, SysUtils, { SysUtils: Format }
  {$IFDEF DEBUG} Logging, {$ENDIF}
  (* stock records *) StockItems,
  AppConsts; // MaxStockItems

type
  TFormMain = class(TPersistent) // the window; layout in MainForm.dfm
  private
    FItems: TStockList;
  public
    ListItems: TStringList;
    constructor Create;
    destructor Destroy; override;
    procedure AddItem(const Item: TStockItem);
    procedure ButtonRefreshClick(Sender: TObject);
  end;

var
  FormMain: TFormMain;

implementation

{$IFNDEF FPC}{$R *.dfm}{$ENDIF}

constructor TFormMain.Create;
begin
  inherited Create;
  ListItems := TStringList.Create;
end;

destructor TFormMain.Destroy;
begin
  ListItems.Free;
  inherited Destroy;
end;

procedure TFormMain.AddItem(const Item: TStockItem);
begin
  if Length(FItems) >= MaxStockItems then
    raise Exception.Create('Stock list is full');
  FItems := FItems + [Item];
  {$IFDEF DEBUG} Log('added ' + Item.Code); {$ENDIF}
end;

procedure TFormMain.ButtonRefreshClick(Sender: TObject);
var
  Item: TStockItem;
begin
  ListItems.Clear;
  for Item in FItems do
    ListItems.Add(Format('%-6s %-16s %4d', [Item.Code, Item.Name, Item.Quantity]));
  ListItems.Add(Format('Total value: %.2f', [StockValue(FItems)]));
end;

end.
