package cls;

public class SubFault extends Fault {
}
