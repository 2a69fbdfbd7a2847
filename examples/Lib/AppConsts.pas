unit AppConsts;

{ Names and limits shared by every program in the group. Plain constants
  only, so this unit needs no uses clause at all. }

interface

const
  AppOwner = 'Harbour Street Stores';
  MaxStockItems = 64;
  ReorderLevel = 5;
  CurrencySymbol = '$';

implementation

end.
