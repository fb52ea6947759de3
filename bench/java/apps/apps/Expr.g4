grammar Expr;

program : statement* EOF ;
statement
    : 'let' ID '=' expr ';'                         # Let
    | 'if' '(' expr ')' block ('else' block)?        # If
    | 'while' '(' expr ')' block                     # While
    | 'fn' ID '(' (ID (',' ID)*)? ')' block          # Function
    | 'return' expr? ';'                             # Return
    | expr ';'                                       # ExprStatement
    ;
block : '{' statement* '}' ;
expr
    : expr '(' (expr (',' expr)*)? ')'               # Call
    | expr '.' ID                                    # Member
    | '-' expr                                       # Negate
    | '!' expr                                       # Not
    | expr op=('*' | '/' | '%') expr                 # Mul
    | expr op=('+' | '-') expr                       # Add
    | expr op=('<' | '<=' | '>' | '>=') expr         # Compare
    | expr op=('==' | '!=') expr                     # Equal
    | expr '&&' expr                                 # And
    | expr '||' expr                                 # Or
    | <assoc = right> expr '=' expr                  # Assign
    | '[' (expr (',' expr)*)? ']'                    # List
    | '(' expr ')'                                   # Paren
    | NUMBER                                         # Number
    | STRING                                         # String
    | ID                                             # Name
    ;
ID : [a-zA-Z_] [a-zA-Z_0-9]* ;
NUMBER : [0-9]+ ('.' [0-9]+)? ([eE] [+-]? [0-9]+)? ;
STRING : '"' (~["\\\r\n] | '\\' .)* '"' ;
COMMENT : '//' ~[\r\n]* -> skip ;
WS : [ \t\r\n]+ -> skip ;
