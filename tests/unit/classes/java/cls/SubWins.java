package cls;

public class SubWins implements Greeter, Loud {
}
