unit StockItems;

{ Stock records and their totals. This file is kept with CR LF line ends. }

interface

uses
  SysUtils, AppConsts;

type
  TStockItem = record
    Code: string;
    Name: string;
    Quantity: Integer;
    UnitPrice: Double;
  end;

  TStockList = array of TStockItem;

const
  // Not a uses clause, only text that happens to hold the word.
  SUsesNote = 'Stock totals: this unit uses MathTools; see uses below.';

function MakeItem(const Code, Name: string; Qty: Integer; Price: Double): TStockItem;
function StockValue(const Items: TStockList): Double;
function NeedsReorder(const Item: TStockItem): Boolean;

implementation

uses
  MathTools;

function MakeItem(const Code, Name: string; Qty: Integer; Price: Double): TStockItem;
begin
  Result.Code := UpperCase(Code);
  Result.Name := Name;
  Result.Quantity := Clamp(Qty, 0, MaxInt);
  Result.UnitPrice := Price;
end;

function StockValue(const Items: TStockList): Double;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(Items) do
    Result := Result + Items[I].Quantity * Items[I].UnitPrice;
  Result := RoundCents(Result);
end;

function NeedsReorder(const Item: TStockItem): Boolean;
begin
  Result := Item.Quantity <= ReorderLevel;
end;

end.
