package cls;

public class ClassWins extends HasGreet implements Greeter, Other {
}
